// The library as a host program sees it: libdocxfilter.so loaded with dlopen once for the
// process (blocks and registrations are process-wide) and its exports looked up by name.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "docxfilter.h"

namespace hosttest {

// Loads the shared library at run time and gives tests a table of typed pointers to its exports.
// The first call to the accessor opens the library and fills the table; later calls return the
// same object. The types come from the public header through decltype, which does not evaluate its
// operand, so the table itself needs no link to the library.
struct Library {
  void* handle = nullptr;
  decltype(&QX_Import) import = nullptr;
  decltype(&QX_Export) exportDoc = nullptr;
  decltype(&GetFilterInfo) filterInfo = nullptr;
  decltype(&EncryptPassword) encrypt = nullptr;
  decltype(&VerifyPassword) verify = nullptr;
  decltype(&HostGlobalAlloc) alloc = nullptr;
  decltype(&HostGlobalLock) lock = nullptr;
  decltype(&HostGlobalUnlock) unlock = nullptr;
  decltype(&HostGlobalSize) size = nullptr;
  decltype(&HostGlobalFree) free = nullptr;
  decltype(&HostGlobalCount) count = nullptr;
  decltype(&HostRegisterWindowCallbacks) registerWindow = nullptr;
};

// Returns void because ASSERT_NE needs that, hence the reference parameter. A missing export ends
// only this call, so the remaining names are still looked up.
template <class F>
void Resolve(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  ASSERT_NE(f, nullptr) << name << " is not exported";
}

// Loaded on first use and never unloaded.
inline const Library& Lib() {
  static Library lib = [] {
    Library l;
    const std::string path = std::string(DOCX_LIB_DIR) + "/libdocxfilter.so";
    l.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(l.handle, nullptr) << dlerror();
    // Stops with all pointers null: on glibc a null handle means RTLD_DEFAULT, and dlsym would
    // search the test program's own symbols instead.
    if (!l.handle) return l;
    Resolve(l.handle, "QX_Import", l.import);
    Resolve(l.handle, "QX_Export", l.exportDoc);
    Resolve(l.handle, "GetFilterInfo", l.filterInfo);
    Resolve(l.handle, "EncryptPassword", l.encrypt);
    Resolve(l.handle, "VerifyPassword", l.verify);
    Resolve(l.handle, "HostGlobalAlloc", l.alloc);
    Resolve(l.handle, "HostGlobalLock", l.lock);
    Resolve(l.handle, "HostGlobalUnlock", l.unlock);
    Resolve(l.handle, "HostGlobalSize", l.size);
    Resolve(l.handle, "HostGlobalFree", l.free);
    Resolve(l.handle, "HostGlobalCount", l.count);
    Resolve(l.handle, "HostRegisterWindowCallbacks", l.registerWindow);
    return l;
  }();
  return lib;
}

}  // namespace hosttest
