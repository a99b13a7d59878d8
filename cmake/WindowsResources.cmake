# The project's icon and a version resource for a Windows executable, built
# with the resource compiler of the toolchain (mingw-w64's windres):
#
#   jww_windows_resources(TARGET "Japanese description" "English description")
#
# Explorer shows them in the file's Properties (product, version,
# description) and the icon in its folders; the version is the CMake
# project's, the one place it is kept.
enable_language(RC)

set(JWW_ICON ${PROJECT_SOURCE_DIR}/packaging/q418.ico)

function(jww_windows_resources target description_ja description_en)
  get_target_property(JWW_RES_NAME ${target} OUTPUT_NAME)
  if(NOT JWW_RES_NAME)
    set(JWW_RES_NAME ${target})
  endif()
  set(JWW_RES_DESCRIPTION_JA "${description_ja}")
  set(JWW_RES_DESCRIPTION_EN "${description_en}")
  set(JWW_RES_ICON ${JWW_ICON})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/version.rc.in ${rc} @ONLY)
  # windres reports no dependencies: the icon is named here.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${JWW_ICON})
  target_sources(${target} PRIVATE ${rc})
endfunction()
