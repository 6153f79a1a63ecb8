// The settings as a file in the user's configuration folder, replaced whole
// on every save: written beside the old one under a temporary name, flushed
// to the disk, then renamed over it.
#include "platform/settings_store.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char config_variable[] = "XDG_CONFIG_HOME";
const char home_variable[] = "HOME";
const char default_config_folder[] = "/.config";
const char settings_file[] = "/fixwatch/fixwatch.conf";

// A settings file is a few lines; a far larger file is not one.
const std::size_t largest_file = 64 * 1024;

// Configuration folders hold what is the user's alone.
const mode_t folder_mode = 0700;

const char nowhere[] =
    "nowhere to keep the settings: neither XDG_CONFIG_HOME nor HOME is set";

std::string failure(const std::string& action, const std::string& path, int error)
{
    return "cannot " + action + " " + path + ": " + std::strerror(error);
}

// The variable's value when it is an absolute path, as configuration
// folders must be; else "".
std::string absolute_path_in(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && value[0] == '/' ? value : "";
}

std::string folder_of(const std::string& path)
{
    return path.substr(0, path.find_last_of('/'));
}

// Creates each folder of `folder` that is missing; 0 or the error.
int make_folders(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        if (mkdir(folder.substr(0, slash).c_str(), folder_mode) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

// A file as read: its text, or why it could not be.
struct file_contents {
    bool missing;
    std::string problem;
    std::string text;
};

// The whole of a regular file of at most largest_file bytes. A FIFO or a
// device at the path is not waited on.
file_contents read_small_file(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {errno == ENOENT, failure("read", path, errno), ""};
    file_contents file = {false, "", ""};
    struct stat info;
    if (fstat(fd, &info) != 0)
        file.problem = failure("read", path, errno);
    else if (!S_ISREG(info.st_mode))
        file.problem = path + " is not a file";
    std::vector<char> buffer(largest_file + 1);
    std::size_t size = 0;
    while (file.problem.empty() && size < buffer.size()) {
        const ssize_t count = read(fd, buffer.data() + size, buffer.size() - size);
        if (count < 0 && errno != EINTR)
            file.problem = failure("read", path, errno);
        if (count == 0)
            break;
        size += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    close(fd);
    if (file.problem.empty() && size > largest_file)
        file.problem = path + " is larger than " + std::to_string(largest_file) + " bytes";
    if (file.problem.empty())
        file.text.assign(buffer.data(), size);
    return file;
}

// Writes all of `text` to `fd` and flushes it to the disk; 0 or the error.
int write_durably(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno != EINTR)
            return errno;
        written += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    return fsync(fd) != 0 ? errno : 0;
}

// Flushes the folder's entries, so that the rename survives a power cut.
// The new file is complete either way, so a failure here is not one of the
// save.
void flush_folder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

std::string user_settings_place()
{
    std::string config = absolute_path_in(config_variable);
    if (config.empty() && !absolute_path_in(home_variable).empty())
        config = absolute_path_in(home_variable) + default_config_folder;
    return config.empty() ? "" : config + settings_file;
}

loaded_settings load_settings(const std::string& place)
{
    if (place.empty())
        return {settings(), nowhere};
    const file_contents file = read_small_file(place);
    if (file.missing)
        return {};
    if (!file.problem.empty())
        return {settings(), file.problem};
    loaded_settings loaded = parse_settings(file.text);
    if (!loaded.problem.empty())
        loaded.problem = place + ": " + loaded.problem;
    return loaded;
}

std::string save_settings(const std::string& place, const settings& values)
{
    if (place.empty())
        return nowhere;
    const std::string folder = folder_of(place);
    if (const int error = make_folders(folder))
        return failure("create", folder, error);
    std::string temporary = place + ".XXXXXX";
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0)
        return failure("write", place, errno);
    int error = write_durably(fd, settings_text(values));
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), place.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return failure("write", place, error);
    }
    flush_folder(folder);
    return "";
}
