#include "files/file_attributes.h"

#include <cerrno>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

namespace bitloom {
namespace {

#ifdef __linux__
constexpr const char* capability_name = "security.capability";
constexpr const char* access_acl = "system.posix_acl_access";

// Reads a list or a value whose size may change between asking and reading.
template <class Read>
bool read_sized(Read read, std::string* out) {
  for (;;) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return false;
    out->resize(static_cast<std::size_t>(size));
    const ssize_t got = read(out->data(), out->size());
    if (got >= 0) {
      out->resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// The names of the extended attributes of `fd`, ACLs included; false when
// they can't be read. A file system without them has none.
bool attribute_names(int fd, std::vector<std::string>* names) {
  std::string list;
  if (!read_sized([fd](char* buf, std::size_t size) { return ::flistxattr(fd, buf, size); }, &list)) {
    return errno == ENOTSUP;
  }
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find('\0', at);
    names->push_back(list.substr(at, end - at));
    at = end == std::string::npos ? list.size() : end + 1;
  }
  return true;
}

bool attribute_value(int fd, const std::string& name, std::string* value) {
  return read_sized(
      [fd, &name](char* buf, std::size_t size) { return ::fgetxattr(fd, name.c_str(), buf, size); }, value);
}
#endif

}  // namespace

Privileges privileges_of(int fd, const struct stat& st) {
  Privileges p;
  p.set_id = st.st_mode & (S_ISUID | S_ISGID);
#ifdef __linux__
  p.has_capability = attribute_value(fd, capability_name, &p.capability);
#else
  (void)fd;
#endif
  return p;
}

// Puts back on `fd` what a write or a change of owner took of `old`, and
// names in `lost` what the system wouldn't let back.
void restore_privileges(int fd, const Privileges& old, std::vector<std::string>* lost) {
  struct stat now {};
  if (old.set_id != 0 && ::fstat(fd, &now) == 0 && (now.st_mode & old.set_id) != old.set_id) {
    ::fchmod(fd, (now.st_mode & 07777) | old.set_id);  // refused, or silently cut, unless allowed
    if (::fstat(fd, &now) != 0) now.st_mode = 0;
    if ((old.set_id & S_ISUID) != 0 && (now.st_mode & S_ISUID) == 0) {
      lost->push_back("its set-user-ID bit, which only its owner may set");
    }
    if ((old.set_id & S_ISGID) != 0 && (now.st_mode & S_ISGID) == 0) {
      lost->push_back("its set-group-ID bit, which only its owner may set, in one of their groups");
    }
  }
#ifdef __linux__
  std::string value;
  if (old.has_capability && !(attribute_value(fd, capability_name, &value) && value == old.capability) &&
      ::fsetxattr(fd, capability_name, old.capability.data(), old.capability.size(), 0) != 0) {
    lost->push_back("its file capabilities (security.capability), which only root may set");
  }
#endif
}

// Gives the temporary file, which already holds the new content, what the
// old file has beside its bytes: its owner and group, its mode, its
// extended attributes and, last, its ACL. This comes after the write
// because a write takes the set-ID bits and the file capabilities, and a
// change of owner takes them too. False when any of it can't be given, so
// that renaming would lose it; what no way of writing could keep goes to
// `lost`.
bool keep_attributes(int old_fd, const struct stat& old, int temp_fd, std::vector<std::string>* lost) {
  // Only root may give a file away; anyone may give it a group they are in.
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::fchown(temp_fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  if (::fchmod(temp_fd, old.st_mode & 07777) != 0) return false;
  Privileges privileges;
  privileges.set_id = old.st_mode & (S_ISUID | S_ISGID);
#ifdef __linux__
  std::vector<std::string> names;
  if (!attribute_names(old_fd, &names)) return false;
  bool has_acl = false;
  std::string acl;
  for (const std::string& name : names) {
    std::string value;
    if (!attribute_value(old_fd, name, &value)) return false;
    if (name == access_acl) {
      has_acl = true;
      acl = value;
    } else if (name == capability_name) {
      privileges.has_capability = true;
      privileges.capability = value;
    } else if (::fsetxattr(temp_fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      return false;
    }
  }
  // The ACL sets the group bits of the mode to its mask; a temporary file
  // may also have inherited one from the folder.
  if (has_acl ? ::fsetxattr(temp_fd, access_acl, acl.data(), acl.size(), 0) != 0
              : ::fremovexattr(temp_fd, access_acl) != 0 && errno != ENODATA && errno != ENOTSUP) {
    return false;
  }
#else
  (void)old_fd;
#endif
  restore_privileges(temp_fd, privileges, lost);
  // The system may quietly drop what it doesn't allow; beyond the set-ID
  // bits, named above, that means renaming would lose it.
  struct stat now {};
  const mode_t kept_bits = 07777 & ~(S_ISUID | S_ISGID);
  return ::fstat(temp_fd, &now) == 0 && (now.st_mode & kept_bits) == (old.st_mode & kept_bits) &&
         now.st_uid == old.st_uid && now.st_gid == old.st_gid;
}

}  // namespace bitloom
