#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "files/process.h"

namespace bitloom {

void prepare_for_writing() {
  // Windows has no file-size signal to ignore. What it has instead: standard
  // input in text mode, which would turn CRLF into LF and stop at the first
  // Ctrl-Z byte; the LPC data file and an image are read as they are.
  // Standard output and error stay in text mode, so the report and messages
  // end their lines in CRLF as other Windows programs' output does.
  // A program started without standard input has no descriptor to set.
  if (::_fileno(stdin) >= 0) ::_setmode(::_fileno(stdin), _O_BINARY);
  // A drive with no medium in it is an error to report, not a dialog box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace bitloom
