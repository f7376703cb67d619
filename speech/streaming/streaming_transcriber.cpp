#include "speech/streaming/streaming_transcriber.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "speech/recognition/engine_audio.h"
#include "speech/streaming/voice_end.h"
#include "speech/text/loop_trim.h"
#include "speech/text/revision_choice.h"
#include "speech/text/spoken_words.h"
#include "speech/text/written_text.h"

namespace velmora {

namespace {

// A decode of less than this hears nothing worth reporting.
constexpr std::uint64_t shortestDecodeSamples = 1600;
// The quiet after the voice that places its end: in a partial decode, longer
// than the closure before a plosive within a word; once the detector has
// heard the pause, a few frames of it at the end of the audio.
constexpr double quietAfterVoiceSeconds = 0.15;
constexpr double quietAfterEndedVoiceSeconds = 0.06;

}  // namespace

StreamingTranscriber::StreamingTranscriber(SegmentDecoder& decoder, VoiceDetector& detector,
                                           const TranscriberSettings& settings, Clock clock, Report report,
                                           Typography typography, SpeechHeard speechHeard)
    : decoder_(decoder),
      detector_(detector),
      settings_(settings),
      clock_(std::move(clock)),
      report_(std::move(report)),
      tellSpeechHeard_(std::move(speechHeard)),
      typography_(typography) {}

bool StreamingTranscriber::process(std::span<const float> samples) {
    while (!samples.empty()) {
        const auto window = samples.first(std::min(windowSamples, samples.size()));
        if (!processWindow(window)) return false;
        samples = samples.subspan(window.size());
    }
    return true;
}

bool StreamingTranscriber::processWindow(std::span<const float> window) {
    audio_.insert(audio_.end(), window.begin(), window.end());
    position_ += window.size();
    positionTakenAt_ = clock_();
    room_.accept(window);
    detector_.accept(window);

    while (const auto speech = detector_.takeEndedSpeech()) {
        if (!endUtterance(*speech, false)) return false;
    }
    if (detector_.hearsSpeech() && !openStart_) {
        speechHeard_ = true;
        const auto lookback = samples(settings_.onsetLookbackSeconds);
        openStart_ = std::max({finishedEnd_, audioStart_, position_ > lookback ? position_ - lookback : 0});
        openDecodedUpTo_ = *openStart_;
        nextPartialAt_ = position_;
        nextSpeechHeardAt_ = position_;
    }
    if (openStart_ && position_ >= nextSpeechHeardAt_ && tellSpeechHeard_) {
        nextSpeechHeardAt_ = position_ + samples(speechHeardSeconds);
        const auto audio = audioBetween(*openStart_, position_);
        const auto heardUntil = *openStart_ + voiceEnd(audio, quietAfterVoiceSeconds).value_or(audio.size());
        if (!tellSpeechHeard_(secondsSinceHeard(heardUntil))) return false;
    }
    if (openStart_ && position_ - *openStart_ > samples(settings_.longestUtteranceSeconds)) {
        return cutLongUtterance();
    }
    if (!openStart_ && !detector_.hearsSpeech()) {
        // Speech the detector reports later began at most this long ago.
        const auto keep = samples(settings_.onsetLookbackSeconds + settings_.marginSeconds);
        if (position_ > keep) dropAudioBefore(position_ - keep);
    }
    return true;
}

bool StreamingTranscriber::decodeOpenUtteranceIfDue() {
    if (!openStart_ || position_ < nextPartialAt_) return true;
    const double started = clock_();
    const auto audio = audioBetween(*openStart_, position_);
    auto decoded = decode(decoder_, audio);
    if (!decoded) return false;
    const double took = clock_() - started;
    openDecodedUpTo_ = position_;
    nextPartialAt_ = position_ + samples(std::max(settings_.partialCadenceSeconds, took / settings_.partialDecodeShare));
    openText_ = std::move(decoded->text);
    return update(false, *openStart_ + voiceEnd(audio, quietAfterVoiceSeconds).value_or(audio.size()));
}

bool StreamingTranscriber::finish() {
    if (!endAllSpeech()) return false;
    transcript_ = withSentenceEnd(transcript_);
    return true;
}

bool StreamingTranscriber::endAllSpeech() {
    detector_.flush();
    while (const auto speech = detector_.takeEndedSpeech()) {
        if (!endUtterance(*speech, true)) return false;
    }
    if (!openStart_) return true;
    // The detector had not yet said it was speech; its words count as they
    // are, unless the reviser is to hear them.
    if (reviserNow()) return addToContext(*openStart_, position_, position_);
    return addToContext(*openStart_, position_, position_, openText_);
}

// A pause ends an utterance, with a margin of the quiet around it, which
// settles its last punctuation. At the stop, the words of a decode that
// already heard all of it stand when the context holds nothing else, so the
// final comes at once.
bool StreamingTranscriber::endUtterance(SpeechSpan speech, bool atStop) {
    speechHeard_ = true;
    const auto margin = samples(settings_.marginSeconds);
    const auto start = std::max({finishedEnd_, audioStart_, speech.start > margin ? speech.start - margin : 0});
    const auto voice = voiceEnd(audioBetween(start, position_), quietAfterEndedVoiceSeconds);
    const auto heardUntil = voice ? start + *voice : speech.end;
    const auto end = std::min(position_, speech.end + margin);
    const bool heardAll = openStart_ && openDecodedUpTo_ >= speech.end && !openText_.empty();
    if (atStop && heardAll && contextAudio_.empty() && !reviserNow()) {
        return addToContext(start, end, heardUntil, openText_);
    }
    return addToContext(start, end, heardUntil);
}

// Speech without a pause long enough for the detector: the utterance ends at
// the quietest point near its end, and the rest opens the next.
bool StreamingTranscriber::cutLongUtterance() {
    const auto cut = quietestPointBefore(position_);
    // The speech goes on: its words were heard until now.
    if (!addToContext(*openStart_, cut, position_)) return false;
    openStart_ = cut;
    openDecodedUpTo_ = cut;
    nextPartialAt_ = position_;
    return true;
}

std::uint64_t StreamingTranscriber::quietestPointBefore(std::uint64_t end) const {
    const auto window = samples(0.1);
    const auto searchStart = std::max(*openStart_ + window, end - std::min(end, samples(settings_.cutSearchSeconds)));
    std::uint64_t best = end;
    double bestEnergy = std::numeric_limits<double>::max();
    for (auto at = searchStart; at + window <= end; at += window / 2) {
        double energy = 0;
        for (const float sample : audioBetween(at, at + window)) energy += double(sample) * sample;
        if (energy < bestEnergy) {
            bestEnergy = energy;
            best = at + window / 2;
        }
    }
    return best;
}

bool StreamingTranscriber::addToContext(std::uint64_t start, std::uint64_t end, std::uint64_t heardUntil,
                                        std::optional<std::string> decoded) {
    const auto utterance = audioBetween(start, end);
    if (!contextAudio_.empty() && contextAudio_.size() + utterance.size() > samples(settings_.contextSeconds)) {
        finishedText_ = joinedWritten(finishedText_, contextText_, typography_);
        contextAudio_.clear();
        contextText_.clear();
    }
    if (decoded && !contextAudio_.empty()) decoded.reset();
    contextAudio_.insert(contextAudio_.end(), utterance.begin(), utterance.end());
    if (!decoded) {
        if (tellSpeechHeard_ && !tellSpeechHeard_(secondsSinceHeard(heardUntil))) return false;
        // The words the decode replaces, as the reader saw them: the
        // context's last decode and the utterance's own.
        const auto replaced = joinedWritten(contextText_, openText_, typography_);
        const auto revised = decodeEnded(contextAudio_);
        if (!revised) return false;
        decoded = revisionThatStands(replaced, revised->text, revised->heard);
    }
    contextText_ = std::move(*decoded);
    finishedEnd_ = std::max(finishedEnd_, end);
    openStart_.reset();
    openText_.clear();
    dropAudioBefore(finishedEnd_);
    return update(true, heardUntil);
}

std::optional<StreamingTranscriber::Decoded> StreamingTranscriber::decode(SegmentDecoder& decoder,
                                                                          std::span<const float> audio,
                                                                          std::size_t silence) {
    if (audio.size() - silence < shortestDecodeSamples) return Decoded{};
    const auto text = decoder.decode(audio);
    if (!text) {
        decoderFailed_ = true;
        return std::nullopt;
    }
    const double speechSeconds = double(audio.size() - silence) / engineSampleRate;
    const auto spoken = onlySpokenWords(*text);
    const auto trimmed = withoutLoops(spoken, speechSeconds, settings_.mostWordsPerSecond);
    return Decoded{asWritten(trimmed), writtenWords(spoken).size() - writtenWords(trimmed).size(), {}};
}

// The silence is added to `audio` for the decode and taken off again. A model
// can fall into a loop over the silence where it would not without it: then
// the decode without it is made too, and the one that looped less stands.
std::optional<StreamingTranscriber::Decoded> StreamingTranscriber::decodeEnded(std::vector<float>& audio) {
    const auto speech = audio.size();
    const auto silence = samples(settings_.closingSilenceSeconds);
    auto* reviser = reviserNow();
    auto& decoder = reviser ? *reviser : decoder_;
    // Only a reviser's doubts weigh against the decoder's words: it hears in
    // a loud room, where a word the decoder did not write is most often a
    // talker's nearby.
    const auto decodeWithDoubts = [&](std::size_t closingSilence) {
        auto decoded = decode(decoder, audio, closingSilence);
        if (decoded && reviser) decoded->heard = reviser->lastHeardWords();
        return decoded;
    };
    audio.resize(speech + silence, 0.0f);
    auto closed = decodeWithDoubts(silence);
    audio.resize(speech);
    if (!closed) return std::nullopt;
    if (closed->loopWords == 0 || silence == 0) return closed;
    auto open = decodeWithDoubts(0);
    if (!open) return std::nullopt;
    return open->loopWords < closed->loopWords ? open : closed;
}

std::optional<double> StreamingTranscriber::roomSeparationDecibels() const {
    return room_.separationDecibels(2 * engineSampleRate / windowSamples);
}

bool StreamingTranscriber::roomIsLoud() const {
    const auto separation = roomSeparationDecibels();
    return speechHeard_ && separation && *separation < settings_.loudRoomSeparationDecibels;
}

SegmentDecoder* StreamingTranscriber::reviserNow() const { return roomIsLoud() ? reviser_ : nullptr; }

bool StreamingTranscriber::update(bool isRevision, std::uint64_t heardUntil) {
    transcript_ = inTypography(withCapitalStart(joinedWritten(joinedWritten(finishedText_, contextText_, typography_),
                                                              openText_, typography_)),
                               typography_);
    return report_(transcript_, isRevision, secondsSinceHeard(heardUntil));
}

double StreamingTranscriber::secondsSinceHeard(std::uint64_t heardUntil) const {
    const double behindNewest = double(position_ - std::min(position_, heardUntil)) / engineSampleRate;
    return behindNewest + (clock_() - positionTakenAt_);
}

std::span<const float> StreamingTranscriber::audioBetween(std::uint64_t start, std::uint64_t end) const {
    start = std::clamp(start, audioStart_, position_);
    end = std::clamp(end, start, position_);
    return std::span(audio_).subspan(start - audioStart_, end - start);
}

void StreamingTranscriber::dropAudioBefore(std::uint64_t position) {
    if (position <= audioStart_) return;
    const auto count = std::min<std::uint64_t>(position - audioStart_, audio_.size());
    audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(count));
    audioStart_ += count;
}

}  // namespace velmora
