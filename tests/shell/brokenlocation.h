#pragma once
// A GIO location whose listing fails part way, for the tests of callers that
// must notice. GIO's own file systems never fail after a listing has begun,
// short of a failing disk or server, so this registers a small file system of
// its own with GIO's default VFS under the scheme "dizad-broken":
//
//   dizad-broken://after-N/   lists the files entry-1 ... entry-N, then fails
//                             with "The share went away";
//   dizad-broken://refuse/    cannot be listed at all ("Access refused").
//
// It goes through g_file_new_for_uri and g_file_enumerate_children like any
// other location. Call registerBrokenLocations once before use; GUI thread.

namespace dizad::test {

void registerBrokenLocations();

}  // namespace dizad::test
