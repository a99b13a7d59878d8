# What the Windows tests of a cross build rely on when they run under Wine,
# set by the tests themselves rather than by the shell that runs ctest, so
# that a plain `ctest` in the build folder gives the same results as
# script/test-windows:
#
# - a Japanese system: LANG and LC_ALL ja_JP.UTF-8, from which Wine takes
#   the ANSI code page 932 that the reader and the console tests expect;
# - a Wine prefix of the build's own (build-windows/wineprefix), never the
#   user's ~/.wine;
# - no Wine debug output, and no Mono or Gecko (the programs need neither,
#   and their installers would ask);
# - the fixture "wine": a persistent wineserver and the prefix's services
#   started, with their output going nowhere, before any test runs a
#   Windows program (tests/win/wine_start.sh), and the server ended after
#   the last (wineserver -k).
#
#   jww_wine_fixture()            once, in the folder of the tests
#   jww_wine_test_environment()   at the end of every folder that adds tests
#
# Both do nothing in a build that runs its tests natively.
set(JWW_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
# WINEDLLOVERRIDES takes "a,b=" for several DLLs: a ";" would split the
# ctest property's list.
set(JWW_WINE_ENVIRONMENT
  LANG=ja_JP.UTF-8
  LC_ALL=ja_JP.UTF-8
  WINEPREFIX=${JWW_WINEPREFIX}
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=)

function(jww_wine_fixture)
  if(NOT CMAKE_CROSSCOMPILING OR NOT WIN32)
    return()
  endif()
  add_test(NAME wine_start COMMAND bash ${PROJECT_SOURCE_DIR}/tests/win/wine_start.sh)
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 600
                       SKIP_RETURN_CODE 77 ENVIRONMENT "${JWW_WINE_ENVIRONMENT}")
  # No server running is as good as one ended.
  add_test(NAME wine_stop COMMAND bash -c "wineserver -k >/dev/null 2>&1 || true")
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 120
                       ENVIRONMENT "${JWW_WINE_ENVIRONMENT}")
endfunction()

function(jww_wine_test_environment)
  if(NOT CMAKE_CROSSCOMPILING OR NOT WIN32)
    return()
  endif()
  get_property(tests DIRECTORY PROPERTY TESTS)
  list(REMOVE_ITEM tests wine_start wine_stop)
  foreach(test IN LISTS tests)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "${JWW_WINE_ENVIRONMENT}")
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED wine)
  endforeach()
endfunction()
