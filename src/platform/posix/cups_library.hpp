#pragma once
// libcups, opened when a print queue or network printer is first asked for, not when the
// program starts: it brings some thirty libraries with it, and the first screen needs none of
// them. Every function the printer port calls is looked up once, when the library is opened: a
// library without one of them counts as no libcups at all.
#include <cups/cups.h>

#include <string>

namespace vortanex::platform {

#define VORTANEX_CUPS_FUNCTIONS(X)                                                             \
  X(cupsAddOption) X(cupsCancelDestJob) X(cupsConnectDest) X(cupsCopyDestInfo) X(cupsCreateDestJob)            \
  X(cupsDoRequest) X(cupsFreeDestInfo) X(cupsFreeDests) X(cupsGetDestWithURI)                  \
  X(cupsGetNamedDest) X(cupsGetOption) X(cupsGetResponse) X(cupsLastErrorString)               \
  X(cupsRemoveOption) X(cupsServer) X(cupsStartDestDocument) X(httpAssembleURIf) X(ippPort)     \
  X(cupsWriteRequestData) X(httpClose) X(httpFlushWrite)              \
  X(httpSetTimeout) X(ippAddString) X(ippAddStrings) X(ippDelete) X(ippFindAttribute)          \
  X(ippGetBoolean) X(ippGetCount) X(ippGetInteger) X(ippGetStatusCode) X(ippGetString)          \
  X(ippNewRequest)

struct CupsLibrary {
#define VORTANEX_CUPS_POINTER(name) decltype(&::name) name = nullptr;
  VORTANEX_CUPS_FUNCTIONS(VORTANEX_CUPS_POINTER)
#undef VORTANEX_CUPS_POINTER
};

// The library's file name on this system.
const char* cups_library_name();

// libcups with every function resolved, opened at the first call; nullptr when it cannot be
// opened or lacks a function, with the reason in `problem` (the same at every call).
const CupsLibrary* cups_library(std::string& problem);

}  // namespace vortanex::platform
