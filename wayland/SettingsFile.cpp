#include "wayland/SettingsFile.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <utility>

namespace {
std::pair<std::string, std::string> Split(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// What is done to the file, in place or by a rename, and to the folder.
constexpr uint32_t FileEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The folder made, or put in place, after the saver started.
constexpr uint32_t ParentEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;
} // namespace

TSettingsFile::TSettingsFile(std::vector<std::string> args, std::string path, bool watch,
                             std::function<void(const std::string&)> say)
    : Args(std::move(args)), Path(std::move(path)), Say(std::move(say))
{
    std::tie(Folder, FileName) = Split(Path);
    if (watch) {
        Inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (Inotify >= 0) {
            // Where not even the folder's parent exists, the file is read
            // once: nothing short of a timer could see it come.
            const auto [parent, name] = Split(Folder);
            FolderName = name;
            ParentWatch = inotify_add_watch(Inotify, parent.c_str(), ParentEvents);
            WatchFolder(false);
        }
    }
    Read();
    FShown = Latest.Settings;
}

TSettingsFile::~TSettingsFile()
{
    if (Inotify >= 0) close(Inotify);
}

void TSettingsFile::WatchFolder(bool anew)
{
    if (anew && FolderWatch >= 0) (void)inotify_rm_watch(Inotify, FolderWatch);
    FolderWatch = inotify_add_watch(Inotify, Folder.c_str(), FileEvents);
}

void TSettingsFile::Read()
{
    const TUserSettingsReading reading = ReadUserSettings(Path);
    if (!reading.Problem.empty() && reading.Problem != Problem) Say(reading.Problem + "; the defaults are used");
    Problem = reading.Problem;
    // The command line was found sound before the file was first read, and
    // nothing in the file can make it unsound.
    Latest = ParseWaylandOptions(Args, reading.Settings);
}

int TSettingsFile::Changed()
{
    alignas(inotify_event) char buffer[4096];
    bool again = false;
    ssize_t got;
    while ((got = read(Inotify, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            const std::string name = event->len ? event->name : "";
            if (event->mask & IN_Q_OVERFLOW) {
                again = true;
            } else if (FolderWatch >= 0 && event->wd == FolderWatch) {
                // The folder went (or was moved away): the file is gone with it,
                // and a folder put in its place later is watched anew.
                if (event->mask & (IN_IGNORED | IN_MOVE_SELF)) {
                    WatchFolder(true);
                    again = true;
                } else if (name == FileName) {
                    again = true;
                }
            } else if (ParentWatch >= 0 && event->wd == ParentWatch && name == FolderName) {
                WatchFolder(true);
                again = true;
            }
        }
    }
    if (again) Read();
    return Latest.IdleSeconds;
}
