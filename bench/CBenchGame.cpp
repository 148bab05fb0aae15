#include "CBenchGame.h"

#include "CSynthGame.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct Holder {
    std::string dir;
    Holder()
    {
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
    static Holder holder;
    return holder.dir;
}

std::string CBenchGame::TrackFile() { return CSynthGame::TrackFile(Dir(), "Demo"); }

std::string CBenchGame::KeepFile() { return CSynthGame::KeepFile(Dir(), "Demo"); }

std::string CBenchGame::Scratch(const std::string& name) { return Dir() + "/" + name; }
