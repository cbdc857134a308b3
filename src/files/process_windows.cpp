#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "files/cleanup.h"
#include "files/process.h"
#include "files/windows_support.h"

namespace bitloom {

StandardStreams prepare_for_writing() {
  StandardStreams streams;
  // A program started without a console or redirection may have no
  // standard handles; a file opened later could then take descriptor 1 and
  // get the report. NUL stands in for each missing one.
  for (int fd = 0; fd <= 2; ++fd) {
    if (handle_of(fd) != INVALID_HANDLE_VALUE && handle_of(fd) != reinterpret_cast<HANDLE>(-2)) continue;
    const HANDLE nul = ::CreateFileW(L"NUL", fd == 0 ? GENERIC_READ : GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    const int stand_in =
        nul == INVALID_HANDLE_VALUE ? -1 : descriptor_for(nul, fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (stand_in < 0 || (stand_in != fd && ::_dup2(stand_in, fd) != 0)) streams.ready = false;
    if (stand_in >= 0 && stand_in != fd) ::_close(stand_in);
    if (fd == 1) streams.output_was_closed = true;
  }
  // Windows has no file-size signal to ignore. What it has instead: standard
  // input in text mode, which would turn CRLF into LF and stop at the first
  // Ctrl-Z byte; the LPC data file and an image are read as they are.
  // Standard output and error stay in text mode, so the report and messages
  // end their lines in CRLF as other Windows programs' output does.
  ::_setmode(0, _O_BINARY);
  // A drive with no medium in it is an error to report, not a dialog box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  install_cleanup_handlers();
  return streams;
}

}  // namespace bitloom
