#pragma once
// A file the system can play or show for a teacher's picture or sound: the
// source itself, or what applying the set would write, made in the temporary
// folder for as long as the preview lasts.
#include <optional>
#include <string>

#include "media/drill_file.h"

namespace efx {

class PreviewFile {
 public:
  // Nothing when the source must be turned and cannot be, or stop is
  // requested while it is.
  static std::optional<PreviewFile> For(const std::string& source, DrillMedia media,
                                        std::stop_token stop = {});
  // The same, for a source already known to need turning (NeedsTurning).
  static std::optional<PreviewFile> Turned(const std::string& source, DrillMedia media,
                                           std::stop_token stop = {});
  // The source itself, for one already known to need no turning.
  static PreviewFile Source(const std::string& source) { return PreviewFile(source, {}); }
  PreviewFile(PreviewFile&& other) noexcept;
  PreviewFile& operator=(PreviewFile&& other) noexcept;
  ~PreviewFile();  // removes a made file

  // ANSI bytes, as every path here.
  const std::string& Path() const { return path_; }
  // The bitmap or wave file made from the source; empty when Path is the
  // source itself.
  const std::wstring& MadeFile() const { return made_; }

 private:
  PreviewFile(std::string path, std::wstring made);
  void RemoveMade();
  std::string path_;
  std::wstring made_;
};

}  // namespace efx
