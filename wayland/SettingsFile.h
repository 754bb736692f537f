#pragma once
// The saver's options as the user's settings file (hack/UserSettings.h) and
// the command line give them, kept up to date while an --idle saver runs:
// the file's folder is watched with inotify, so that a change is seen at
// once and waiting for one costs nothing. A file written in place and one
// put in place by a rename are both seen, as is a folder made later.
#include <functional>
#include <string>
#include <vector>

#include "wayland/Driver.h"
#include "wayland/Options.h"

class TSettingsFile : public TSettingsFeed {
public:
    // Reads the file at `path` under the command line `args` (already found
    // sound); with `watch`, watches it too. `say` gets one line, once for
    // each new problem, when the file cannot be honoured: the defaults are
    // then used and the file is left as it is.
    TSettingsFile(std::vector<std::string> args, std::string path, bool watch,
                  std::function<void(const std::string&)> say);
    ~TSettingsFile() override;
    TSettingsFile(const TSettingsFile&) = delete;
    TSettingsFile& operator=(const TSettingsFile&) = delete;

    // The options as last read.
    const TWaylandOptions& Options() const { return Latest; }
    // The star field's settings of the showing under way, or the next.
    const TSettings& Shown() const { return FShown; }

    int Fd() const override { return Inotify; }
    int Changed() override;
    void Showing() override { FShown = Latest.Settings; }

private:
    void Read();
    // The folder at its path now; `anew` drops the watch of the one before.
    void WatchFolder(bool anew);

    std::vector<std::string> Args;
    std::string Path;
    std::string Folder;
    std::string FolderName;
    std::string FileName;
    std::function<void(const std::string&)> Say;
    std::string Problem;
    TWaylandOptions Latest;
    TSettings FShown;
    int Inotify = -1;
    int ParentWatch = -1;
    int FolderWatch = -1;
};
