// How a save reaches its target on POSIX systems: the target found, the file
// that replaces it or is written in place, the old content kept aside while it
// is, and the attributes carried over.
#pragma once
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "Descriptor.h"
#include "file/FileStream.h"
#include "file/KeepErrno.h"

namespace ovra::file {

// Where a save writes: the folder, open, and the name in it, with symbolic
// links followed once, before anything is written.
struct Target {
  // Follows the links that `path` names, each only as far as its owner may
  // lead; false (with errno) when a folder cannot be opened or a link not followed.
  bool Locate(const std::string& path);

  Descriptor folder;
  std::string folderPath;  // the folder as it was opened, to name a file left in it
  std::string name;
  bool exists = false;
  struct stat status {};  // of the entry, when it exists
};

inline bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A hidden name made from `target`'s and a random number, ending in `ending`,
// cut (at a character) to fit a file name, so that a file left behind says whose it is.
std::string HiddenName(const std::string& target, const char* ending);

// Whether anyone but the saver (and root) may rename or remove entries of the
// folder: it belongs to another user, or its group or others may write it and
// no sticky bit protects entries of their owners.
bool IsShared(int folder);

// Sets the extended attributes of `from` (POSIX ACLs among them) on `to`, and
// takes from `to` an access ACL that `from` lacks (one inherited from the
// folder). An attribute that `to` refuses is left out, as a copy preserving
// them does, except an ACL: 0, or the errno of the ACL or of the reading.
int CarryAttributes(int from, int to);

// The old bytes of a regular file about to be written in place, copied aside
// and synced before a byte of the file changes.
class OldContent {
public:
  // Copies `file` (open for reading) to a hidden file beside the target when
  // its folder is the saver's alone and takes it, else to one in the system's
  // temporary folder, private to the saver. False (with errno) when neither holds it.
  bool Keep(int file, const Target& target);
  bool Held() const { return m_copy.IsOpen(); }
  // Writes the old bytes back over `file` and syncs it; false when it could not.
  bool PutBack(int file);
  // Removes the copy: the file holds its new bytes for good, or its old ones again.
  void Drop();
  // Where the copy is: its folder's path and its name.
  const std::string& Path() const { return m_path; }

private:
  bool CreateIn(int folder, const std::string& folderPath, const std::string& target);

  Descriptor m_folder;
  Descriptor m_copy;
  std::string m_name;
  std::string m_path;
};

// The file a save writes, through the one descriptor that created or opened
// it. A new target and a whole, singly linked regular file are replaced: the
// bytes go to a new file in the same folder (unnamed where the file system
// allows, else under a hidden name made from the target's), which takes the
// old file's mode, owner, group and extended attributes, is synced and only
// then takes the target's name. Until then the target is untouched, and a file
// that was not committed goes. In a folder that others may write, the hidden
// name lives in a folder of the saver's own inside it, where no one else can
// swap it. A target that cannot be replaced that way (more links, not a regular
// file, a mount point, a folder the process may not write, an owner it may not
// give the new file) is written in place, its old bytes copied aside first.
class ReplacingFile {
public:
  ReplacingFile();
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False when the target cannot be written (a folder, a file the process may
  // not write or read, a missing folder, an ACL the new file cannot take, no
  // room for the copy of a file written in place), with errno telling which;
  // nothing is then changed.
  bool Open(const std::string& target);
  std::ostream& Stream() { return m_output.Stream(); }
  // Flushes, syncs and names the file, and checks that the target's name now
  // leads to it; false when a write, the sync, the naming or that check failed.
  bool Commit();
  // 0, or the errno of the first write that failed (ENOSPC for a file that
  // took no byte).
  int WriteError() const { return m_output.Error(); }
  // Gives up a save that was not committed: a replaced target keeps its bytes,
  // one written in place gets its old bytes back where they can be written.
  // Keeps errno. Also what the destructor does.
  void Cancel();
  // After a save written in place that failed and could not put the old bytes
  // back: the path of the copy that holds them. Empty otherwise.
  const std::string& OldContentCopy() const { return m_leftCopy; }

private:
  enum class Kind { Unnamed, Named, InPlace };

  bool OpenOnce(const std::string& target);
  bool OpenReplacing();
  int CreateBeside(mode_t mode, const struct stat* original);
  int CreateNamed(mode_t mode);
  int TakeOver(const struct stat& original);
  int PrepareStage();
  int StageFolder() const;
  void RemoveStage();
  void Discard();
  bool OpenInPlace();
  bool LinkUnnamed(int folder, const std::string& name);
  bool LinkHidden();
  bool Name();
  bool IsInstalled();
  bool FinishInPlace();

  Target m_target;
  Kind m_kind = Kind::Unnamed;
  Descriptor m_fd;
  Descriptor m_stage;        // the saver's own folder for the hidden name, in a shared folder
  std::string m_stageName;
  std::string m_temporary;   // the hidden name while it is held
  OldContent m_oldContent;   // of a file written in place
  std::string m_leftCopy;
  bool m_done = false;
  FileStream m_output;
};

}  // namespace ovra::file
