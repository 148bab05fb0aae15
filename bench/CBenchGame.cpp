/*
 * Gives every benchmark one generated game directory. The first call to Dir builds a Holder, which
 * writes the large synthetic "Demo" game into a per-process temporary folder and exits the program
 * if that fails. The Holder's destructor removes the folder at program exit. TrackFile, KeepFile
 * and Scratch all build their paths from Dir, so whichever is called first triggers the
 * generation. PlainRead supplies the raw-read baseline.
 */
#include "CBenchGame.h"

#include "CSynthGame.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct Holder {
    std::string dir;
    Holder()
    {
        // The process id in the folder name keeps runs that happen at the same time apart.
        // remove_all clears any folder left behind under the same name.
        dir = (fs::temp_directory_path() / ("zelka-bench-" + std::to_string(getpid()))).string();
        fs::remove_all(dir);
        std::string error;
        if (!CSynthGame::Write(dir, "Demo", CSynthModels::Size::Large, nullptr, &error)) {
            std::fprintf(stderr, "cannot make the benchmark game: %s\n", error.c_str());
            std::exit(1);
        }
    }
    ~Holder()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
} // namespace

const std::string& CBenchGame::Dir()
{
    // A function-local static, so the game is generated once, on first use; the language makes
    // that initialization thread-safe.
    static Holder holder;
    return holder.dir;
}

std::string CBenchGame::TrackFile() { return CSynthGame::TrackFile(Dir(), "Demo"); }

std::string CBenchGame::KeepFile() { return CSynthGame::KeepFile(Dir(), "Demo"); }

std::string CBenchGame::Scratch(const std::string& name) { return Dir() + "/" + name; }

std::size_t CBenchGame::PlainRead(const std::string& path, std::vector<std::uint8_t>& buffer)
{
    // The throwing overload of fs::file_size raises filesystem_error for a path it cannot size,
    // before open is tried.
    buffer.resize(static_cast<std::size_t>(fs::file_size(path)) + 1);
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    std::size_t total = 0;
    ssize_t n;
    // The loop reads until read returns 0 at end of file or -1 on error. On an error, the bytes
    // read so far are returned. Example: for a 1000-byte file the buffer holds 1001 bytes, the
    // first read returns 1000 and the second returns 0.
    while ((n = ::read(fd, buffer.data() + total, buffer.size() - total)) > 0)
        total += static_cast<std::size_t>(n);
    ::close(fd);
    return total;
}
