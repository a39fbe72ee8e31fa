// The file a save writes, on Windows.
#pragma once
#include <ostream>
#include <string>

#include "file/FileStream.h"

namespace ovra::file {

// The bytes go to a new file beside the target, under a name made from the
// target's (.model.glb.<16 hex digits>.tmp), which takes over an existing
// target's creation time, attributes and access control list, is flushed to
// the disk and only then renamed over the target in one step (MoveFileExW
// with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). Until then the
// target is untouched, and every failure removes the new file again; a
// killed save leaves it. A symbolic link is followed to the file it names.
class ReplacingFile {
public:
  ReplacingFile();
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False when the target cannot be written, with errno telling why: a path
  // that is not UTF-8 (EILSEQ), a missing folder (ENOENT), a folder in the
  // target's place (EISDIR), a dangling link (ENOENT), a read-only file
  // (EACCES), a file another process holds open without letting it be
  // deleted (EBUSY), or whose security forbids replacing it (EACCES).
  // Nothing is then changed.
  bool Open(const std::string& target);
  std::ostream& Stream() { return m_output.Stream(); }
  // Flushes the file and puts it in place; false (with errno) when a write,
  // the flush or the replacing failed, in which case the target keeps its bytes.
  bool Commit();
  // 0, or the errno of the first write that failed.
  int WriteError() const { return m_output.Error(); }
  // Gives up a save that was not committed: the new file goes, the target
  // keeps its bytes. Keeps errno. Also what the destructor does.
  void Cancel();
  // A target is never written in place here, so no copy of its old bytes is
  // ever left: always empty.
  const std::string& OldContentCopy() const { return m_noCopy; }

private:
  bool OpenOnce(const std::string& target);
  bool Locate(const std::string& target);
  bool FollowLink();
  bool CreateBeside();
  bool TakeOverTarget();
  bool PutInPlace();
  void Discard();

  std::wstring m_target;  // absolute, in the long form
  std::wstring m_folder;  // with its trailing separator
  std::wstring m_name;
  bool m_exists = false;
  void* m_file;  // the new file's handle while it is written
  std::wstring m_temporary;
  FileStream m_output;
  std::string m_noCopy;
};

}  // namespace ovra::file
