// What every fuzz target uses: a failed check that stops the run where it
// is (libFuzzer then keeps the input; the replay test fails), the input as
// a file, and checks on whole stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gaibu/JwwGaibu.h"

#define FUZZ_CHECK(cond, what)                                             \
    do {                                                                   \
        if (!(cond)) ::fuzzcheck::Fail(__FILE__, __LINE__, #cond, (what)); \
    } while (0)

namespace fuzzcheck {

[[noreturn]] void Fail(const char* file, int line, const char* cond, std::string_view what);

// A file of this process that holds `bytes`, for the code that reads files
// by name; the same name every time, removed when the process ends. Kept in
// memory-backed /dev/shm where there is one, in a folder that the next
// process removes when this one ends without removing it (a crash).
const std::u16string& InputFile(std::string_view bytes, int which = 0);
// Lets this process run on at most `n` of the processors it may use
// (fewer threads for the code that splits work by them), chosen by the
// process id, so that runs side by side take different ones.
void LimitProcessors(int n);

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::u16string& path);

// The invariants every store keeps, whatever it read: every order-list
// entry names a record that exists and every record is named exactly once;
// every count fits its array; the fixed-length tables kept their lengths.
void CheckStore(const TJGdata& d);

// Two stores hold the same drawing: every field of the settings, tables,
// current attributes and records equal, doubles bit for bit. `what` names
// the pair in the message of a difference.
void CheckSameStore(const TJGdata& a, const TJGdata& b, std::string_view what);
// The same for the entities alone: the order list and every record.
void CheckSameEntities(const TJGdata& a, const TJGdata& b, std::string_view what);

}  // namespace fuzzcheck
