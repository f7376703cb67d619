#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "third_party/onnxruntime/include/onnxruntime_c_api.h"

namespace velmora {

// ONNX Runtime's C API at the version velmora-speech is written against (the
// vendored header's, 28); null when the loaded runtime is older.
const OrtApi* ortApi();

struct OrtValueRelease {
    void operator()(OrtValue* value) const;
};
using OrtValuePtr = std::unique_ptr<OrtValue, OrtValueRelease>;

// One ONNX Runtime session with its environment, on one thread: the model
// loaded from a path or from its bytes, run with named inputs and outputs.
// Every failure of the runtime becomes an error message, never an exception
// or an exit; the runtime's own log goes nowhere.
class OnnxSession {
public:
    // None, with `error` set, when the runtime or the model cannot be loaded.
    static std::unique_ptr<OnnxSession> open(const std::string& path, int threads, std::string& error);
    // The same for a model in ONNX Runtime's own format (".ort"), from bytes
    // already read: nothing is opened by path. The session keeps its own
    // copy, so the bytes may go once this returns.
    static std::unique_ptr<OnnxSession> fromOrtFormat(std::string_view bytes, int threads, std::string& error);
    ~OnnxSession();
    OnnxSession(const OnnxSession&) = delete;
    OnnxSession& operator=(const OnnxSession&) = delete;

    // The model's input and output names, in its order.
    const std::vector<std::string>& inputNames() const { return inputNames_; }
    const std::vector<std::string>& outputNames() const { return outputNames_; }
    // The value the model's metadata gives `key`; none when it has none.
    std::optional<std::string> metadataValue(const char* key) const;

    // A tensor over `data`, which must outlive it; null on failure.
    OrtValuePtr tensor(std::span<float> data, std::span<const std::int64_t> shape) const;
    OrtValuePtr tensor(std::span<std::int64_t> data, std::span<const std::int64_t> shape) const;
    OrtValuePtr tensor(std::span<bool> data, std::span<const std::int64_t> shape) const;

    // Runs the model on `inputs` (one for each of `inputNames`, in that
    // order) for the outputs named; empty when the run failed.
    std::vector<OrtValuePtr> run(std::span<const char* const> inputNames, std::span<const OrtValue* const> inputs,
                                 std::span<const char* const> outputNames) const;

    // A float tensor's values and shape; empty values when it is not one.
    struct FloatTensor {
        std::span<const float> values;
        std::vector<std::int64_t> shape;
    };
    FloatTensor floats(const OrtValue* value) const;

private:
    OnnxSession() = default;
    // The runtime and the options both loaders share; false, with `error`
    // set, on a failure.
    bool prepare(int threads, std::string& error);
    // The allocator's memory and the model's names, once the session exists.
    bool describe(std::string& error);
    bool fails(OrtStatus* status, std::string* error = nullptr) const;

    const OrtApi* api_ = nullptr;
    OrtEnv* env_ = nullptr;
    OrtSessionOptions* options_ = nullptr;
    OrtSession* session_ = nullptr;
    OrtMemoryInfo* memory_ = nullptr;
    std::vector<std::string> inputNames_;
    std::vector<std::string> outputNames_;
};

}  // namespace velmora
