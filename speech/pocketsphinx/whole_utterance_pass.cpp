#include "speech/pocketsphinx/whole_utterance_pass.h"

#include <sphinxbase/fe.h>

#include <algorithm>
#include <cstdlib>

#include "speech/pocketsphinx/cepstral_mean.h"
#include "speech/pocketsphinx/engine_cepstra.h"

namespace velmora {

namespace {

// How many frames go to the search between two looks at `stopped`: 0.1 s of
// audio, a few milliseconds of work.
constexpr std::size_t framesBetweenStopChecks = 10;

// Where the 10 ms frames fall against the audio changes the words, and a
// microphone's audio falls differently on every run. Starting the frames at
// the same distance before the utterance's loudest sample each time makes
// the same speech give the same words.
std::span<const std::int16_t> alignedToLoudestSample(std::span<const std::int16_t> samples, int frameShift) {
    const auto loudest = std::max_element(samples.begin(), samples.end(), [](std::int16_t a, std::int16_t b) {
        return std::abs(int{a}) < std::abs(int{b});
    });
    const auto offset = static_cast<std::size_t>(loudest - samples.begin()) % static_cast<std::size_t>(frameShift);
    return samples.subspan(offset);
}

}  // namespace

std::unique_ptr<WholeUtterancePass> WholeUtterancePass::create(ps_decoder_s* decoder) {
    fe_t* frontEnd = fe_init_auto_r(ps_get_config(decoder));
    if (frontEnd == nullptr) return nullptr;
    return std::unique_ptr<WholeUtterancePass>(new WholeUtterancePass(decoder, frontEnd));
}

WholeUtterancePass::WholeUtterancePass(ps_decoder_s* decoder, fe_s* frontEnd)
    : decoder_(decoder), frontEnd_(frontEnd), cepstrumSize_(static_cast<std::size_t>(fe_get_output_size(frontEnd))) {
    int frameSize = 0;
    fe_get_input_size(frontEnd_, &frameShift_, &frameSize);
}

WholeUtterancePass::~WholeUtterancePass() { fe_free(frontEnd_); }

std::optional<std::string> WholeUtterancePass::decode(std::span<const std::int16_t> samples,
                                                      const std::function<bool()>& stopped) {
    if (samples.empty()) return std::string();
    if (!computeCepstra(alignedToLoudestSample(samples, frameShift_))) return std::nullopt;
    if (!subtractOwnMean()) return std::string();

    // The pass hands the decoder frames normalised by their own mean.
    const CepstralMeanOff meanOff(decoder_);
    if (ps_start_utt(decoder_) < 0) return std::nullopt;
    // One frame per call: the engine's streaming feature queue holds only a
    // few frames beyond its lookahead window, and frames given beyond that in
    // one call are dropped from the search.
    bool searched = true;
    for (std::size_t frame = 0; frame < frameCount_ && searched; ++frame) {
        if (frame % framesBetweenStopChecks == 0 && stopped()) searched = false;
        mfcc_t* row = cepstra_.data() + frame * cepstrumSize_;
        if (searched && ps_process_cep(decoder_, &row, 1, FALSE, FALSE) < 0) searched = false;
    }
    if (ps_end_utt(decoder_) < 0 || !searched) return std::nullopt;
    const char* text = ps_get_hyp(decoder_, nullptr);
    return std::string(text != nullptr ? text : "");
}

// The front end's voice activity detection keeps the speech frames only, as
// the decoder's does.
bool WholeUtterancePass::computeCepstra(std::span<const std::int16_t> samples) {
    if (fe_start_utt(frontEnd_) < 0) return false;
    std::size_t remaining = samples.size();
    std::int32_t most = 0;
    if (fe_process_frames(frontEnd_, nullptr, &remaining, nullptr, &most, nullptr) < 0) return false;

    const std::size_t rows = static_cast<std::size_t>(most) + 1;  // and one for what the end flushes
    cepstra_.resize(rows * cepstrumSize_);
    std::vector<mfcc_t*> rowStarts(rows);
    for (std::size_t row = 0; row < rows; ++row) rowStarts[row] = cepstra_.data() + row * cepstrumSize_;

    const std::int16_t* next = samples.data();
    remaining = samples.size();
    std::int32_t made = most;
    if (fe_process_frames(frontEnd_, &next, &remaining, rowStarts.data(), &made, nullptr) < 0) return false;
    std::int32_t flushed = 0;
    if (fe_end_utt(frontEnd_, rowStarts[static_cast<std::size_t>(made)], &flushed) < 0) return false;
    frameCount_ = static_cast<std::size_t>(made + flushed);
    return true;
}

// As the engine's batch normalisation: the mean of the frames with energy
// (c0 not negative), subtracted from every frame. False when no frame has
// energy: nothing was said.
bool WholeUtterancePass::subtractOwnMean() {
    std::vector<double> mean(cepstrumSize_, 0.0);
    std::size_t counted = 0;
    for (std::size_t frame = 0; frame < frameCount_; ++frame) {
        const float* row = cepstra_.data() + frame * cepstrumSize_;
        if (row[0] < 0) continue;
        for (std::size_t i = 0; i < cepstrumSize_; ++i) mean[i] += row[i];
        ++counted;
    }
    if (counted == 0) return false;
    for (std::size_t frame = 0; frame < frameCount_; ++frame) {
        float* row = cepstra_.data() + frame * cepstrumSize_;
        for (std::size_t i = 0; i < cepstrumSize_; ++i) row[i] -= static_cast<float>(mean[i] / counted);
    }
    return true;
}

}  // namespace velmora
