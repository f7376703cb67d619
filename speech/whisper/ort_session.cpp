/*
 * Wraps ONNX Runtime's C interface: opens a model, makes input tensors, runs it and reads float
 * outputs. Opening collects the input and output names that callers check and pass back to a run.
 * Statuses go through one helper that frees them, and values travel in owning pointers. Input
 * tensors only borrow their data, and float views only borrow from their value, so callers must
 * keep both alive while they are used.
 */
#include "speech/whisper/ort_session.h"

#include <cassert>

namespace velmora {

namespace {

// The version of the vendored header; the shipped runtime is 1.28.
constexpr std::uint32_t apiVersion = 28;

// Given to the runtime as its logger, so that its messages go nowhere; errors reach callers
// through statuses instead.
void dropLog(void*, OrtLoggingLevel, const char*, const char*, const char*, const char*) {}

// Makes a tensor over the caller's memory without copying it: the data must outlive the tensor and
// stay where it is. None when the runtime refuses, for instance when the shape needs more elements
// than there are.
template <class Element>
OrtValuePtr tensorOver(const OrtApi* api, const OrtMemoryInfo* memory, std::span<Element> data,
                       std::span<const std::int64_t> shape, ONNXTensorElementDataType type) {
    OrtValue* value = nullptr;
    // The runtime wants a pointer even for an empty tensor.
    static Element none{};
    void* bytes = data.empty() ? static_cast<void*>(&none) : static_cast<void*>(data.data());
    OrtStatus* status = api->CreateTensorWithDataAsOrtValue(memory, bytes, data.size_bytes(), shape.data(),
                                                            shape.size(), type, &value);
    if (status != nullptr) {
        api->ReleaseStatus(status);
        return nullptr;
    }
    return OrtValuePtr(value);
}

}  // namespace

const OrtApi* ortApi() {
    // Asked for once; the runtime answers null when it is too old to know this version, which
    // open() checks before anything else uses it.
    static const OrtApi* api = OrtGetApiBase()->GetApi(apiVersion);
    return api;
}

void OrtValueRelease::operator()(OrtValue* value) const { ortApi()->ReleaseValue(value); }

// True when a call failed. It takes over the status either way, so no caller may touch it
// afterwards; the message is copied out before the release that frees it.
bool OnnxSession::fails(OrtStatus* status, std::string* error) const {
    if (status == nullptr) return false;
    if (error != nullptr) *error = api_->GetErrorMessage(status);
    api_->ReleaseStatus(status);
    return true;
}

std::unique_ptr<OnnxSession> OnnxSession::open(const std::string& path, int threads, std::string& error) {
    // From here on the object owns what gets created, so an early return hands the parts made so
    // far to the destructor.
    std::unique_ptr<OnnxSession> session(new OnnxSession());
    session->api_ = ortApi();
    if (session->api_ == nullptr) {
        error = "ONNX Runtime is older than version 1.28";
        return nullptr;
    }
    const OrtApi& api = *session->api_;
    auto& s = *session;
    // The chain stops at the first failure and keeps its message. The order matters: the session
    // reads the options when it is created, so each must be set before that.
    if (s.fails(api.CreateEnvWithCustomLogger(dropLog, nullptr, ORT_LOGGING_LEVEL_FATAL, "velmora", &s.env_), &error) ||
        s.fails(api.CreateSessionOptions(&s.options_), &error) ||
        s.fails(api.SetIntraOpNumThreads(s.options_, threads), &error) ||
        s.fails(api.SetInterOpNumThreads(s.options_, 1), &error) ||
        s.fails(api.SetSessionExecutionMode(s.options_, ORT_SEQUENTIAL), &error) ||
        s.fails(api.SetSessionGraphOptimizationLevel(s.options_, ORT_ENABLE_ALL), &error) ||
        // Windows of different lengths: an arena would keep the largest
        // run's blocks for good.
        s.fails(api.DisableCpuMemArena(s.options_), &error) ||
        // Threads that wait for work sleep rather than spin: a pause costs nothing.
        s.fails(api.AddSessionConfigEntry(s.options_, "session.intra_op.allow_spinning", "0"), &error) ||
        s.fails(api.CreateSession(s.env_, path.c_str(), s.options_, &s.session_), &error) ||
        s.fails(api.CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &s.memory_), &error)) {
        return nullptr;
    }
    OrtAllocator* allocator = nullptr;
    if (s.fails(api.GetAllocatorWithDefaultOptions(&allocator), &error)) return nullptr;
    // Lists the names in the model's own order, for inputs or outputs.
    const auto names = [&](bool inputs, std::vector<std::string>& into) {
        std::size_t count = 0;
        if (s.fails(inputs ? api.SessionGetInputCount(s.session_, &count) : api.SessionGetOutputCount(s.session_, &count),
                    &error)) {
            return false;
        }
        for (std::size_t i = 0; i < count; ++i) {
            char* name = nullptr;
            if (s.fails(inputs ? api.SessionGetInputName(s.session_, i, allocator, &name)
                               : api.SessionGetOutputName(s.session_, i, allocator, &name),
                        &error)) {
                return false;
            }
            into.emplace_back(name);
            // The runtime allocated the name, so it goes back to the same allocator once copied. A
            // failure to free it does not fail the opening.
            if (OrtStatus* freed = api.AllocatorFree(allocator, name)) api.ReleaseStatus(freed);
        }
        return true;
    };
    if (!names(true, s.inputNames_) || !names(false, s.outputNames_)) return nullptr;
    return session;
}

OnnxSession::~OnnxSession() {
    // Null when open() found the runtime too old; nothing was created then.
    if (api_ == nullptr) return;
    api_->ReleaseMemoryInfo(memory_);
    // The session goes before the environment it was created in.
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
    assert(inputNames.size() == inputs.size());
    // Null entries ask the runtime to allocate the outputs itself.
    std::vector<OrtValue*> outputs(outputNames.size(), nullptr);
    if (fails(api_->Run(session_, nullptr, inputNames.data(), inputs.data(), inputs.size(), outputNames.data(),
                        outputNames.size(), outputs.data()))) {
        // Outputs already made before the failure would otherwise leak. The caller sees only an
        // empty list.
        for (auto* output : outputs) api_->ReleaseValue(output);
        return {};
    }
    std::vector<OrtValuePtr> owned;
    for (auto* output : outputs) owned.emplace_back(output);
    return owned;
}

// A view of the value's floats with its shape, not a copy: it is valid only as long as the value
// lives. Anything that is no float tensor, null included, gives an empty view with an empty shape.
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
    const bool shaped = described && !fails(api_->GetDimensions(info, shape.data(), dimensions));
    // Released before the results are judged, so that no return below can leak it.
    api_->ReleaseTensorTypeAndShapeInfo(info);
    void* data = nullptr;
    if (!shaped || type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT ||
        fails(api_->GetTensorMutableData(const_cast<OrtValue*>(value), &data))) {
        return tensor;
    }
    tensor.values = {static_cast<const float*>(data), count};
    tensor.shape = std::move(shape);
    return tensor;
}

}  // namespace velmora
