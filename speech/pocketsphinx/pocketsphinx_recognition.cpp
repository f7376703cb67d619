/*
 * Runs one recognition from settings to final transcript. Audio is taken in chunks and fed to the
 * segmenter, a partial result goes out after each, and an utterance that has just ended gets its
 * second pass before the next chunk is taken. Failures are reported to the context where they
 * occur, and false is then passed up so that nothing more is sent. Only a run whose audio ended
 * and whose last utterance was finished reaches the final result.
 */
#include "speech/pocketsphinx/pocketsphinx_recognition.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "speech/pocketsphinx/utterance_segmenter.h"
#include "speech/recognition/converted_audio.h"
#include "speech/recognition/local_speech_recognizer.h"

namespace velmora {

namespace {

// The window the engine takes, 64 ms at 16 kHz: after each, pauses are looked
// for and a partial result made, also when a backlog is taken at once.
constexpr std::size_t chunkSamples = 1024;

// Holds references only, so the context and settings must outlive it; it is used for a single
// decode call.
class PocketsphinxRecognition {
public:
    PocketsphinxRecognition(RecognitionContext& context, const DecoderSettings& settings)
        : context_(context), request_(context.request()), settings_(settings) {}

    // True when all audio was decoded and the final result is due.
    bool decode(ConvertedAudio<std::int16_t>& audio, UtteranceSegmenter& segmenter);

private:
    // Runs the second pass when the last chunk ended an utterance.
    bool reviseEndedUtterance(UtteranceSegmenter& segmenter);
    // False tells the caller to stop decoding without reporting a failure.
    bool reportPartial(const UtteranceSegmenter& segmenter, bool isRevision) {
        return context_.reportPartial(segmenter.transcript().formatted(request_.capitalises()), isRevision);
    }

    RecognitionContext& context_;
    RecognitionRequest& request_;
    const DecoderSettings& settings_;
};

bool PocketsphinxRecognition::decode(ConvertedAudio<std::int16_t>& audio, UtteranceSegmenter& segmenter) {
    std::vector<std::int16_t> chunk;

    // When no more audio can be taken before the end was seen, decoding stops without a final
    // result.
    while (audio.take(chunk)) {
        // A chunk may be empty, and the end of the audio must still be looked at below, so only
        // the decoding is skipped.
        if (!chunk.empty()) {
            if (!segmenter.process(chunk)) {
                context_.fail("The speech engine failed while decoding.");
                return false;
            }
            // An utterance that has just ended has its first-pass words now:
            // no new speech was heard, as with its second pass.
            if (!reportPartial(segmenter, segmenter.revisionDue())) return false;
            // Comes after the partial above, so the first-pass words are out before the second
            // pass takes its time.
            if (!reviseEndedUtterance(segmenter)) return false;
        }
        // Tested after the chunk is processed; otherwise the last samples would be left out of the
        // final result.
        if (audio.ended()) {
            if (segmenter.finish()) return true;
            context_.fail("The speech engine failed while finishing the last utterance.");
            return false;
        }
    }
    return false;
}

bool PocketsphinxRecognition::reviseEndedUtterance(UtteranceSegmenter& segmenter) {
    if (!segmenter.revisionDue()) return true;
    // Both are noted before the pass so that only what changes during it counts. With 12 s
    // appended and a limit of 0.5 s, the pass gives way once more than 12.5 s have been appended.
    // Audio that had already ended is no reason to hurry, since no new speech is waiting.
    const double appendedBefore = request_.secondsAppended();
    const bool endedBefore = request_.audioEnded();
    const auto givesWay = [&] {
        return context_.isCancelled() || (!endedBefore && request_.audioEnded()) ||
               request_.secondsAppended() - appendedBefore > settings_.secondPassGivesWayAfterSeconds;
    };
    if (!segmenter.reviseEndedUtterance(givesWay)) {
        // False after a cancellation is expected and stays silent; otherwise it is a failure of
        // the engine.
        if (!context_.isCancelled()) context_.fail("The speech engine failed while decoding.");
        return false;
    }
    return reportPartial(segmenter, true);
}

}  // namespace

void recognizeWithPocketsphinx(RecognitionContext& context, const PocketsphinxModelFiles& files, const DecoderSettings& settings) {
    // Comes first, so bad settings are reported before any model file is opened.
    if (const auto fault = settings.validate()) {
        return context.fail("The decoder's settings are invalid: " + *fault + ".");
    }
    // Kept in a local for the whole run, and so destroyed after the segmenter. Faults found while
    // opening are not looked at here; they travel with the model into the load.
    const auto model = openPocketsphinxModel(files);
    auto loaded = Decoder::load(model, settings);
    if (!loaded.part) return context.fail(loaded.error);
    // Loading can take a while, so a cancellation during it is noticed before decoding starts.
    if (context.isCancelled()) return;
    UtteranceSegmenter segmenter(std::move(loaded.part), settings);
    if (!segmenter.start()) return context.fail("The speech engine could not start decoding.");
    ConvertedAudio<std::int16_t> audio(context, chunkSamples);
    // On false, the failure has been reported or the run was stopped, so finish must not follow.
    if (!PocketsphinxRecognition(context, settings).decode(audio, segmenter)) return;
    context.finish(segmenter.transcript().formatted(context.request().capitalises()), audio.captureFailure());
}

std::unique_ptr<SpeechRecognizer> pocketsphinxRecognizer(PocketsphinxModelFiles files, DecoderSettings settings) {
    // The availability check looks only at file status, while each recognition opens and loads the
    // model anew.
    return localSpeechRecognizer(std::move(files), std::move(settings),
                                 [](const PocketsphinxModelFiles& model) { return pocketsphinxModelStatusFault(model); },
                                 recognizeWithPocketsphinx);
}

}  // namespace velmora
