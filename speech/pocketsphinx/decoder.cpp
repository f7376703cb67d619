/*
 * Builds a pocketsphinx decoder from checked model files and settings, then drives it one
 * utterance at a time. Loading stops at the first step that fails and returns a message without a
 * decoder. Audio goes through process(), which cuts it into frames while the live mean learns.
 * startUtterance() saves the mean that restartUtterance() goes back to, so it must come first. The
 * optional second pass is created from the same engine decoder and is destroyed before it.
 */
#include "speech/pocketsphinx/decoder.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmd_ln.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fe.h>

#include <algorithm>
#include <cassert>
#include <mutex>
#include <string>

#include "speech/engine_kit/library_messages.h"
#include "speech/pocketsphinx/model_structure.h"
#include "speech/pocketsphinx/whole_utterance_pass.h"

namespace velmora {

namespace {

// Creating a decoder touches the library's global state (logging, argument
// parsing), so it happens under one lock for the whole process, and the
// library's logging to stderr is switched off before the first one.
std::mutex creationMutex;
std::once_flag loggingOff;

const char* yesOrNo(bool value) { return value ? "yes" : "no"; }

// The files the check opened are read through its descriptors; whatever
// else the acoustic model folder holds the engine finds there, as always
// (it only looks up the files no argument names).
cmd_ln_t* configuration(const OpenedPocketsphinxModel& model, const DecoderSettings& settings) {
    const std::string maxActiveHmms = std::to_string(settings.maxActiveHmms);
    const std::string topGaussians = std::to_string(settings.topGaussians);
    // The argument list is variadic and ends at a null pointer, so the terminator is cast to be
    // passed as a pointer and not as an integer.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE,
                                   "-hmm", model.paths.acousticModel.c_str(),
                                   "-maxhmmpf", maxActiveHmms.c_str(),
                                   "-topn", topGaussians.c_str(),
                                   "-remove_silence", yesOrNo(settings.removeSilence),
                                   "-remove_noise", yesOrNo(settings.removeNoise),
                                   "-fwdflat", yesOrNo(settings.flatLexiconPass),
                                   "-bestpath", yesOrNo(settings.bestPath),
                                   static_cast<const char*>(nullptr));
    if (config == nullptr) return nullptr;
    for (const auto& file : model.files) cmd_ln_set_str_r(config, file.argument, file.opened.descriptorPath().c_str());
    return config;
}

}  // namespace

Loaded<Decoder> Decoder::load(const OpenedPocketsphinxModel& model, const DecoderSettings& settings) {
    assert(libraryMessagesSilenced());
    if (auto fault = model.fault()) return {nullptr, std::move(fault->message)};
    if (auto fault = modelStructureFault(model)) return {nullptr, std::move(*fault)};

    // Held until the function returns, so creating the second pass is covered as well as ps_init.
    std::lock_guard lock(creationMutex);
    std::call_once(loggingOff, [] { err_set_logfp(nullptr); });
    cmd_ln_t* config = configuration(model, settings);
    if (config == nullptr) return {nullptr, "The speech engine rejected its settings."};
    ps_decoder_t* decoder = ps_init(config);
    // The decoder keeps its own reference to the configuration; this drops ours, whether or not
    // ps_init succeeded.
    cmd_ln_free_r(config);
    if (decoder == nullptr) {
        return {nullptr, "The speech model in " + model.paths.acousticModel.parent_path().string() + " could not be loaded."};
    }
    std::unique_ptr<WholeUtterancePass> wholePass;
    if (settings.secondPass) {
        wholePass = WholeUtterancePass::create(decoder);
        if (!wholePass) {
            // No Decoder owns the engine decoder yet, so it has to be freed by hand here.
            ps_free(decoder);
            return {nullptr, "The speech engine rejected its settings."};
        }
    }
    return {std::unique_ptr<Decoder>(new Decoder(decoder, std::move(wholePass), settings)), {}};
}

Decoder::Decoder(ps_decoder_s* decoder, std::unique_ptr<WholeUtterancePass> wholePass,
                 const DecoderSettings& settings)
    : decoder_(decoder),
      mean_(settings.liveMean ? std::make_unique<LiveCepstralMean>(decoder) : nullptr),
      wholePass_(std::move(wholePass)) {
    int shift = 0;
    int size = 0;
    // Both values are counts of samples; only the shift is kept. At 16000 samples and 100 frames a
    // second it is 160.
    fe_get_input_size(ps_get_fe(decoder_), &shift, &size);
    frameShift_ = static_cast<std::size_t>(shift);
}

Decoder::~Decoder() {
    // Members are destroyed only after this body, which would be after ps_free, so the pass built
    // on the decoder is reset first.
    wholePass_.reset();
    ps_free(decoder_);
}

bool Decoder::startUtterance() {
    meanAtUtteranceStart_.take(decoder_);
    return ps_start_utt(decoder_) == 0;
}

bool Decoder::process(std::span<const std::int16_t> samples) {
    if (!mean_ || !mean_->learning()) {
        return ps_process_raw(decoder_, samples.data(), samples.size(), FALSE, FALSE) >= 0;
    }
    // With a shift of 160, 400 samples go in as 160, 160 and 80. If learning ends midway, the rest
    // of this call still goes in frame by frame and update() returns at once.
    for (std::size_t offset = 0; offset < samples.size(); offset += frameShift_) {
        const auto length = std::min(frameShift_, samples.size() - offset);
        if (ps_process_raw(decoder_, samples.data() + offset, length, FALSE, FALSE) < 0) return false;
        mean_->update();
    }
    return true;
}

bool Decoder::restartUtterance(std::span<const std::int16_t> samples) {
    // Ending comes before the restore, so that whatever the ending adds to the mean is undone too.
    // The saved mean is not taken again: it still describes this utterance's start, and a further
    // restart goes back to the same point.
    if (ps_end_utt(decoder_) < 0) return false;
    meanAtUtteranceStart_.restore(decoder_);
    if (mean_) mean_->rewound();
    // The noise estimate, too, learns again from the samples alone.
    if (ps_start_stream(decoder_) < 0 || ps_start_utt(decoder_) < 0) return false;
    return process(samples);
}

bool Decoder::inSpeech() const { return ps_get_in_speech(decoder_) != 0; }

std::string Decoder::hypothesis() {
    // The engine returns null when it has no words yet, which must not reach the std::string
    // constructor.
    const char* text = ps_get_hyp(decoder_, nullptr);
    return text != nullptr ? text : "";
}

bool Decoder::endUtterance() { return ps_end_utt(decoder_) == 0; }

std::optional<std::string> Decoder::decodeWhole(std::span<const std::int16_t> samples,
                                                const std::function<bool()>& stopped) {
    // Only to be called when decodesTwice() is true, since without a second pass the pointer is
    // null.
    return wholePass_->decode(samples, stopped);
}

}  // namespace velmora
