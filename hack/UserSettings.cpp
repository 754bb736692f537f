/*
 * Keeps the user's settings in a small text file of key=value lines: finds its path, reads and
 * judges it, and writes it anew. ReadUserSettings loads the bytes and ParseUserSettings judges the
 * text; the first problem ends the reading and comes back as a sentence in Problem. Writing fills
 * a temporary file and renames it over the old one, with write, sync and rename taken from a
 * TFileCalls that the caller may supply. UserSettingsText and the parser must know the same keys,
 * so a new setting has to be added to both.
 */
#include "hack/UserSettings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* FolderName = "cosmara";
constexpr const char* FileName = "settings";
// Far above what the four keys and a few comments take; a larger file is no
// settings file, and reading it whole would cost for nothing.
constexpr size_t MaxFileBytes = 64 * 1024;

std::string Trimmed(const std::string& text)
{
    // The carriage return counts as blank, so a file with CRLF line ends reads the same.
    const char* space = " \t\r";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A whole number written as digits only, within [low, high].
bool ReadWhole(const std::string& text, long low, long high, long& value)
{
    // Nine digits fit even a 32-bit long, so strtol cannot overflow. Leading zeros count towards
    // the nine: "0000000005" is refused.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

bool ReadFlag(const std::string& text, bool& value)
{
    if (text == "true") value = true;
    else if (text == "false") value = false;
    else return false;
    return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string FolderOf(const std::string& path)
{
    // "a/b" gives "a", "/b" gives "/" and "b" gives ".". The last two are their own parents, which
    // is where MakeFolders stops climbing.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the folder and the folders above it that are missing.
bool MakeFolders(const std::string& folder)
{
    // On failure errno holds the reason, which the caller reports. With only /home/u there, a call
    // for /home/u/.config/cosmara first makes .config through the inner call, then cosmara.
    struct stat info;
    if (stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) return false;
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent)) return false;
    // Another process may make the folder between stat and mkdir, so EEXIST counts as success.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// The code is an argument because cleanup done before the call, such as unlink, may overwrite
// errno.
std::string CannotSave(const std::string& path, int code)
{
    return "Cannot save the settings in " + Quoted(path) + ": " + std::strerror(code);
}

long SystemWrite(int fd, const void* data, size_t size) { return long(::write(fd, data, size)); }
} // namespace

bool operator==(const TUserSettings& a, const TUserSettings& b)
{
    return a.Colored == b.Colored && a.Rotating == b.Rotating && a.StarCount == b.StarCount &&
           a.IdleMinutes == b.IdleMinutes;
}

std::string UserSettingsPathFor(const char* xdgConfigHome, const char* home)
{
    std::string base;
    // A relative or empty XDG_CONFIG_HOME is ignored. With the home "/home/u" the path is then
    // /home/u/.config/cosmara/settings.
    if (xdgConfigHome && xdgConfigHome[0] == '/') base = xdgConfigHome;
    else base = std::string(home ? home : "") + "/.config";
    return base + "/" + FolderName + "/" + FileName;
}

std::string UserSettingsPath() { return UserSettingsPathFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

TUserSettingsReading ParseUserSettings(const std::string& text)
{
    TUserSettingsReading reading;
    reading.Found = true;
    // The values gather here and reach the reading only after the last line, so a refused file
    // hands over none of them.
    TUserSettings settings;
    bool seen[4] = {};
    size_t start = 0;
    // The number counts blank lines and comments too, so it matches what an editor shows. A final
    // newline leaves one empty last line, which is skipped.
    for (int number = 1; start <= text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        // A "#" opens a comment only at the start of a line: in "stars=5 # few" the value is "5 #
        // few" and is refused.
        if (line.empty() || line[0] == '#') continue;
        const std::string where = "line " + std::to_string(number) + " (" + Quoted(line) + ")";
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            reading.Problem = where + " is no \"key=value\" setting";
            return reading;
        }
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = Trimmed(line.substr(equals + 1));
        // A key's place in this list is also its index in seen and its case in the switch below,
        // so the three change together.
        static const char* const keys[4] = {"colored", "rotating", "stars", "idle-minutes"};
        int which = -1;
        for (int k = 0; k < 4; ++k)
            if (key == keys[k]) which = k;
        if (which < 0) {
            reading.Problem = where + ": " + Quoted(key) +
                              " is no setting (there are colored, rotating, stars and idle-minutes)";
            return reading;
        }
        if (seen[which]) {
            reading.Problem = where + ": " + Quoted(key) + " is set a second time";
            return reading;
        }
        seen[which] = true;
        long whole = 0;
        std::string problem;
        switch (which) {
        case 0:
            if (!ReadFlag(value, settings.Colored)) problem = "colored must be true or false";
            break;
        case 1:
            if (!ReadFlag(value, settings.Rotating)) problem = "rotating must be true or false";
            break;
        case 2: {
            // The rule book's reading, minus sign and all, so that the
            // sentence is the one every edition gives for a count.
            const TStarCountReading count = ReadStarCount(value);
            if (count.Problem.empty()) settings.StarCount = count.Count;
            else problem = count.Problem;
            break;
        }
        case 3:
            if (ReadWhole(value, MinIdleMinutes, MaxIdleMinutes, whole)) settings.IdleMinutes = int(whole);
            else
                problem = "idle-minutes must be a whole number from " + std::to_string(MinIdleMinutes) + " to " +
                          std::to_string(MaxIdleMinutes);
            break;
        }
        if (!problem.empty()) {
            reading.Problem = where + ": " + problem;
            return reading;
        }
    }
    reading.Settings = settings;
    return reading;
}

TUserSettingsReading ReadUserSettings(const std::string& path)
{
    TUserSettingsReading reading;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is no problem: the reading goes back untouched, without the Found that
        // the other paths set.
        if (errno == ENOENT) return reading;
        reading.Found = true;
        reading.Problem = "Cannot read the settings file " + Quoted(path) + ": " + std::strerror(errno);
        return reading;
    }
    std::string text;
    char block[4096];
    int code = 0;
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        // Kept at once, since close may change errno before the message is made.
        if (got < 0) code = errno;
        if (got <= 0) break;
        text.append(block, size_t(got));
        // Stops at most one block past the limit, so no more than 68 KiB are held. A file of
        // exactly 64 KiB still passes.
        if (text.size() > MaxFileBytes) break;
    }
    close(fd);
    if (code != 0) {
        reading.Found = true;
        reading.Problem = "Cannot read the settings file " + Quoted(path) + ": " + std::strerror(code);
        return reading;
    }
    if (text.size() > MaxFileBytes) {
        reading.Found = true;
        reading.Problem = "The settings file " + Quoted(path) + " is no settings file: it is larger than " +
                          std::to_string(MaxFileBytes / 1024) + " KiB";
        return reading;
    }
    reading = ParseUserSettings(text);
    if (!reading.Problem.empty()) reading.Problem = "The settings file " + Quoted(path) + ", " + reading.Problem;
    return reading;
}

std::string UserSettingsText(const TUserSettings& settings)
{
    auto flag = [](bool on) { return on ? "true" : "false"; };
    return std::string("# Cosmara XE settings, written by cosmara-settings; see cosmara-wayland(6)\n") +
           "colored=" + flag(settings.Colored) + "\n" + "rotating=" + flag(settings.Rotating) + "\n" +
           "stars=" + std::to_string(settings.StarCount) + "\n" +
           "idle-minutes=" + std::to_string(settings.IdleMinutes) + "\n";
}

const TFileCalls& SystemFileCalls()
{
    static const TFileCalls calls = {SystemWrite, ::fsync, ::rename};
    return calls;
}

// Returns an empty text on success, otherwise the reason. The old file stays as it was until the
// rename replaces it in one step, so a failure before that loses nothing.
std::string WriteUserSettings(const std::string& path, const TUserSettings& settings, const TFileCalls& calls)
{
    const std::string folder = FolderOf(path);
    if (!MakeFolders(folder)) return CannotSave(path, errno);

    // A name of its own beside the file: the rename stays within one file
    // system, and two writers never share a half-written file.
    std::string temporary = path + ".XXXXXX";
    // mkostemp writes the name it chose over the X's in the string, and the rename and unlink
    // below depend on that.
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) return CannotSave(path, errno);
    // mkostemp makes the file for its owner only; the settings are no secret.
    (void)fchmod(fd, 0644);

    const std::string text = UserSettingsText(settings);
    int code = 0;
    // A write may take only part: if 60 of 100 bytes went out, the next call starts at byte 60. A
    // result of 0 is reported as a full disk, since repeating it might never end.
    for (size_t done = 0; done < text.size() && code == 0;) {
        const long wrote = calls.Write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) code = errno;
        else if (wrote == 0) code = ENOSPC;
        else done += size_t(wrote);
    }
    // The contents go to disk before the rename; otherwise a crash could leave the new name on an
    // empty or partial file.
    if (code == 0 && calls.Sync(fd) != 0) code = errno;
    // Closes even after a failure, but an earlier error keeps its place as the reason.
    if (close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && calls.Rename(temporary.c_str(), path.c_str()) != 0) code = errno;
    if (code != 0) {
        unlink(temporary.c_str());
        return CannotSave(path, code);
    }
    // The rename itself reaches the disk with the folder.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is not reported, because the new file is already in
    // place.
    if (dir >= 0) {
        (void)fsync(dir);
        close(dir);
    }
    return std::string();
}
