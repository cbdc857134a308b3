// What a file holds beside its bytes, and keeps when it is replaced: its
// owner, group and mode, its extended attributes and ACL, and the
// privileges a write takes away (the set-ID bits, the file capabilities).
#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>

namespace bitloom {

// What the kernel takes from a file when it is written or given away: the
// set-ID bits and the file capabilities. They are put back after the
// write; where that isn't allowed, they are named in `lost`.
struct Privileges {
  mode_t set_id = 0;  ///< S_ISUID and S_ISGID as the old file had them
  bool has_capability = false;
  std::string capability;
};

/// The privileges `fd`, whose status is `st`, has now.
Privileges privileges_of(int fd, const struct stat& st);

/// Puts back on `fd` what a write or a change of owner took of `old`, and
/// names in `lost` what the system wouldn't let back.
void restore_privileges(int fd, const Privileges& old, std::vector<std::string>* lost);

/// Gives `temp_fd` what the old file `old_fd` (status `old`) has beside its
/// bytes; false when any of it can't be given, so that renaming would lose
/// it. What no way of writing could keep goes to `lost`. Called after the
/// new content is written, since a write takes the privileges.
bool keep_attributes(int old_fd, const struct stat& old, int temp_fd, std::vector<std::string>* lost);

}  // namespace bitloom
