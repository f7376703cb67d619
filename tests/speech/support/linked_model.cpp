#include "tests/speech/support/linked_model.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace velmora::testing {

namespace fs = std::filesystem;

LinkedModel::LinkedModel(LinkedEngine engine)
    : dataHome_(fs::temp_directory_path() / ("velmora-models-" + std::to_string(::getpid()))),
      folder_(dataHome_ / "velmora-speech/models" / (engine == LinkedEngine::multilingual ? "multilingual" : "xx_XX")) {
    if (engine == LinkedEngine::neural || engine == LinkedEngine::multilingual) {
        fs::create_directories(folder_);
        const auto& model = engine == LinkedEngine::neural ? englishNeuralModel : multilingualModel;
        for (const auto& part : fs::directory_iterator(model)) {
            fs::create_symlink(fs::canonical(part.path()), folder_ / part.path().filename());
        }
    } else {
        fs::create_directories(folder_ / "acoustic");
        for (const auto& part : fs::directory_iterator(debianModel / "en-us")) {
            fs::create_symlink(part.path(), folder_ / "acoustic" / part.path().filename());
        }
        fs::create_symlink(debianModel / "en-us.lm.bin", folder_ / "language.lm.bin");
        fs::create_symlink(debianModel / "cmudict-en-us.dict", folder_ / "dictionary.dict");
    }
    if (const char* previous = std::getenv("XDG_DATA_HOME")) savedDataHome_ = previous;
    ::setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
}

LinkedModel::~LinkedModel() {
    if (savedDataHome_) {
        ::setenv("XDG_DATA_HOME", savedDataHome_->c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    std::error_code ignored;
    fs::remove_all(dataHome_, ignored);
}

void LinkedModel::damage(const std::string& part, const std::function<void(std::string& bytes)>& change) const {
    const auto path = folder_ / part;
    std::ifstream original(fs::read_symlink(path), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    change(bytes);
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
}

void LinkedModel::replaceBySparseFile(const std::string& part, std::uint64_t bytes) const {
    const auto path = folder_ / part;
    std::string head(64 << 10, '\0');
    std::ifstream original(fs::read_symlink(path), std::ios::binary);
    original.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(original.gcount()));
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << head;
    fs::resize_file(path, bytes);
}

void LinkedModel::replaceByFifo(const std::string& part) const {
    const auto path = folder_ / part;
    fs::remove(path);
    ::mkfifo(path.c_str(), 0600);
}

}  // namespace velmora::testing
