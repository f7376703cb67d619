/*
 * Wraps ONNX Runtime's C API so that a failing status is released and becomes a message, a null or
 * an empty result. Both loaders take the same steps: prepare makes the environment and the
 * options, the runtime builds the session from them, and describe reads the names, which needs
 * that session. Afterwards tensors are laid over the caller's memory, run passes them in by name,
 * and floats views a result without copying it. The raw handles belong to the session object,
 * whose destructor also cleans up after a load that stopped halfway.
 */
#include "speech/engine_kit/ort_session.h"

#include <cassert>

namespace velmora {

namespace {

// The version of the vendored header; the shipped runtime is 1.28.
constexpr std::uint32_t apiVersion = 28;

void dropLog(void*, OrtLoggingLevel, const char*, const char*, const char*, const char*) {}

template <class Element>
OrtValuePtr tensorOver(const OrtApi* api, const OrtMemoryInfo* memory, std::span<Element> data,
                       std::span<const std::int64_t> shape, ONNXTensorElementDataType type) {
    OrtValue* value = nullptr;
    // The runtime wants a pointer even for an empty tensor.
    static Element none{};
    // The stand-by element is only an address: the byte size passed on is still zero, so it is not
    // read or written.
    void* bytes = data.empty() ? static_cast<void*>(&none) : static_cast<void*>(data.data());
    OrtStatus* status = api->CreateTensorWithDataAsOrtValue(memory, bytes, data.size_bytes(), shape.data(),
                                                            shape.size(), type, &value);
    if (status != nullptr) {
        // The runtime's message is dropped here; the caller learns of the failure only from the
        // null.
        api->ReleaseStatus(status);
        return nullptr;
    }
    return OrtValuePtr(value);
}

}  // namespace

const OrtApi* ortApi() {
    // Looked up once and then kept, a null included: a runtime without this API version gives null
    // on every later call too.
    static const OrtApi* api = OrtGetApiBase()->GetApi(apiVersion);
    return api;
}

void OrtValueRelease::operator()(OrtValue* value) const { ortApi()->ReleaseValue(value); }

// Takes over `status` and releases it, so a caller must not touch it afterwards. The message is
// copied first because its text belongs to the status. A null status means success and leaves
// `error` as it was.
bool OnnxSession::fails(OrtStatus* status, std::string* error) const {
    if (status == nullptr) return false;
    if (error != nullptr) *error = api_->GetErrorMessage(status);
    api_->ReleaseStatus(status);
    return true;
}

bool OnnxSession::prepare(int threads, std::string& error) {
    api_ = ortApi();
    if (api_ == nullptr) {
        error = "ONNX Runtime is older than version 1.28";
        return false;
    }
    const OrtApi& api = *api_;
    // The chain stops at the first failure, whose message stays in `error`; what was created
    // before it is left to the destructor. With `threads` at 4, one operator may use four threads
    // while the operators themselves run one after another.
    return !(fails(api.CreateEnvWithCustomLogger(dropLog, nullptr, ORT_LOGGING_LEVEL_FATAL, "velmora", &env_),
                   &error) ||
             fails(api.CreateSessionOptions(&options_), &error) ||
             fails(api.SetIntraOpNumThreads(options_, threads), &error) ||
             fails(api.SetInterOpNumThreads(options_, 1), &error) ||
             fails(api.SetSessionExecutionMode(options_, ORT_SEQUENTIAL), &error) ||
             fails(api.SetSessionGraphOptimizationLevel(options_, ORT_ENABLE_ALL), &error) ||
             // Windows of different lengths: an arena would keep the largest
             // run's blocks for good.
             fails(api.DisableCpuMemArena(options_), &error) ||
             // Threads that wait for work sleep rather than spin: a pause costs nothing.
             fails(api.AddSessionConfigEntry(options_, "session.intra_op.allow_spinning", "0"), &error));
}

bool OnnxSession::describe(std::string& error) {
    const OrtApi& api = *api_;
    OrtAllocator* allocator = nullptr;
    if (fails(api.CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory_), &error) ||
        fails(api.GetAllocatorWithDefaultOptions(&allocator), &error)) {
        return false;
    }
    // Serves inputs and outputs alike, appending in the model's order, which callers that find
    // tensors by position depend on.
    const auto names = [&](bool inputs, std::vector<std::string>& into) {
        std::size_t count = 0;
        if (fails(inputs ? api.SessionGetInputCount(session_, &count) : api.SessionGetOutputCount(session_, &count),
                  &error)) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            char* name = nullptr;
            if (fails(inputs ? api.SessionGetInputName(session_, i, allocator, &name)
                             : api.SessionGetOutputName(session_, i, allocator, &name),
                      &error)) {
                return false;
            }
            into.emplace_back(name);
            // The runtime allocated the name, so it goes back to the same allocator once copied. A
            // failed free costs only its status and does not fail the load.
            if (OrtStatus* freed = api.AllocatorFree(allocator, name)) api.ReleaseStatus(freed);
        }
        return true;
    };
    return names(true, inputNames_) && names(false, outputNames_);
}

std::optional<std::string> OnnxSession::metadataValue(const char* key) const {
    OrtAllocator* allocator = nullptr;
    OrtModelMetadata* metadata = nullptr;
    if (fails(api_->GetAllocatorWithDefaultOptions(&allocator)) ||
        fails(api_->SessionGetModelMetadata(session_, &metadata))) {
        return std::nullopt;
    }
    char* value = nullptr;
    // A key the model lacks is no failure of the call: `value` just stays null. The metadata is
    // released before either outcome is looked at, so no return leaks it.
    const bool looked = !fails(api_->ModelMetadataLookupCustomMetadataMap(metadata, allocator, key, &value));
    api_->ReleaseModelMetadata(metadata);
    if (!looked || value == nullptr) return std::nullopt;
    std::string found(value);
    if (OrtStatus* freed = api_->AllocatorFree(allocator, value)) api_->ReleaseStatus(freed);
    return found;
}

std::unique_ptr<OnnxSession> OnnxSession::open(const std::string& path, int threads, std::string& error) {
    // The constructor is private, which rules out std::make_unique. Owning the object from the
    // start means that each early return runs the destructor on whatever exists by then.
    std::unique_ptr<OnnxSession> session(new OnnxSession());
    auto& s = *session;
    if (!s.prepare(threads, error) ||
        s.fails(s.api_->CreateSession(s.env_, path.c_str(), s.options_, &s.session_), &error) || !s.describe(error)) {
        return nullptr;
    }
    return session;
}

// Differs from open by one more option, the format, which has to be set after prepare has made the
// options and before the session is created from them.
std::unique_ptr<OnnxSession> OnnxSession::fromOrtFormat(std::string_view bytes, int threads, std::string& error) {
    std::unique_ptr<OnnxSession> session(new OnnxSession());
    auto& s = *session;
    // Named, not told from the bytes: damaged bytes are refused as damaged
    // ONNX Runtime format rather than read as some other format.
    if (!s.prepare(threads, error) ||
        s.fails(s.api_->AddSessionConfigEntry(s.options_, "session.load_model_format", "ORT"), &error) ||
        s.fails(s.api_->CreateSessionFromArray(s.env_, bytes.data(), bytes.size(), s.options_, &s.session_), &error) ||
        !s.describe(error)) {
        return nullptr;
    }
    return session;
}

OnnxSession::~OnnxSession() {
    // Without an API table nothing was created, and there is nothing to release it with. Past this
    // point some handles may still be null after a failed load, which the runtime's release
    // functions accept. The session goes before the environment it was created in.
    if (api_ == nullptr) return;
    api_->ReleaseMemoryInfo(memory_);
    api_->ReleaseSession(session_);
    api_->ReleaseSessionOptions(options_);
    api_->ReleaseEnv(env_);
}

OrtValuePtr OnnxSession::tensor(std::span<float> data, std::span<const std::int64_t> shape) const {
    return tensorOver(api_, memory_, data, shape, ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT);
}
OrtValuePtr OnnxSession::tensor(std::span<std::int64_t> data, std::span<const std::int64_t> shape) const {
    return tensorOver(api_, memory_, data, shape, ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64);
}
OrtValuePtr OnnxSession::tensor(std::span<bool> data, std::span<const std::int64_t> shape) const {
    return tensorOver(api_, memory_, data, shape, ONNX_TENSOR_ELEMENT_DATA_TYPE_BOOL);
}

std::vector<OrtValuePtr> OnnxSession::run(std::span<const char* const> inputNames,
                                          std::span<const OrtValue* const> inputs,
                                          std::span<const char* const> outputNames) const {
    // Run gets a single count for names and values, so a shorter list would be read past its end.
    // The assert checks this in debug builds only.
    assert(inputNames.size() == inputs.size());
    // Null entries ask the runtime to allocate the outputs itself; they come back in the order of
    // `outputNames`.
    std::vector<OrtValue*> outputs(outputNames.size(), nullptr);
    if (fails(api_->Run(session_, nullptr, inputNames.data(), inputs.data(), inputs.size(), outputNames.data(),
                        outputNames.size(), outputs.data()))) {
        // A failed run may already have made some outputs, so each entry is released, null or not.
        for (auto* output : outputs) api_->ReleaseValue(output);
        return {};
    }
    std::vector<OrtValuePtr> owned;
    for (auto* output : outputs) owned.emplace_back(output);
    return owned;
}

// The values are a view into `value`, valid only as long as that tensor lives; the shape is a
// copy. A shape of {1, 4, 100} comes with a count of 400, so `values` spans 400 floats.
OnnxSession::FloatTensor OnnxSession::floats(const OrtValue* value) const {
    FloatTensor tensor;
    OrtTensorTypeAndShapeInfo* info = nullptr;
    if (value == nullptr || fails(api_->GetTensorTypeAndShape(value, &info))) return tensor;
    ONNXTensorElementDataType type{};
    std::size_t count = 0, dimensions = 0;
    const bool described = !fails(api_->GetTensorElementType(info, &type)) &&
                           !fails(api_->GetTensorShapeElementCount(info, &count)) &&
                           !fails(api_->GetDimensionsCount(info, &dimensions));
    std::vector<std::int64_t> shape(dimensions);
    // The dimensions are fetched while `info` still exists; it is released right after, before any
    // return.
    const bool shaped = described && !fails(api_->GetDimensions(info, shape.data(), dimensions));
    api_->ReleaseTensorTypeAndShapeInfo(info);
    void* data = nullptr;
    // The element type is checked before the cast below, since integers or bools would otherwise
    // be read as floats. The const_cast is there because the C call takes a mutable tensor; the
    // result is exposed as const.
    if (!shaped || type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT ||
        fails(api_->GetTensorMutableData(const_cast<OrtValue*>(value), &data))) {
        return tensor;
    }
    tensor.values = {static_cast<const float*>(data), count};
    tensor.shape = std::move(shape);
    return tensor;
}

}  // namespace velmora
