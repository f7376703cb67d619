#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dictation/ports/audio_format.h"
#include "speech/recognition/engine_audio.h"
#include "speech/streaming/neural_settings.h"
#include "speech/streaming/room_loudness.h"
#include "speech/streaming/segment_decoder.h"
#include "speech/streaming/voice_detector.h"
#include "speech/text/written_text.h"

namespace velmora {

// Live transcription with a model that decodes whole stretches of audio.
//
// The detector cuts the audio into utterances at pauses. While an utterance
// is open, its audio so far is decoded again every so often (never while a
// backlog waits: the newest audio replaces any decode that would have been
// due meanwhile), and the transcript reports those words. When a pause ends
// it, its audio joins the context: the utterances before it, back to
// `contextSeconds` of speech, spliced together without the pauses between
// them. The context is decoded as a whole, with a moment of silence after it
// (`closingSilenceSeconds`), and its words replace those the context had, so
// the model hears each phrase with the speech before it. A
// context that would grow past its limit is finished: its words stand, and
// a new context begins with the utterance. At the stop, the open utterance
// ends the same way; a decode is spared only when the context holds nothing
// else, the last partial decode heard all of it and no reviser is to hear it
// (`reviseEndedSpeechWith`).
//
// The transcript is the finished contexts' words, then the context's, then
// the open utterance's, joined as one written text (`joinedWritten`). Each
// report says when the speech behind its words was last heard (`voiceEnd`),
// so the pause after it is timed from the speech, not from the decode.
// Where no decode has shown the speech yet, `SpeechHeard` says when it was
// heard: a pause that ends speech says so before the decode of it, as the
// words of its last moments may come only with that decode; and an open
// utterance says so every half second of its audio, so a pause is never
// timed from a decode made long ago while the speaker talks on (decodes of
// a long utterance, or of the context, grow slower than the pause a host
// waits for).
//
// Used on one thread. Every method returns false when the work must stop:
// the decoder failed (`decoderFailed()`), or `report` said so.
class StreamingTranscriber {
public:
    // The detector is fed this much at a time, so an utterance opens within
    // 32 ms of the detector hearing speech: the window the engine takes.
    static constexpr std::size_t windowSamples = 512;

    // Called with the whole transcript after each decode, changed or not;
    // `isRevision` when the decode only revised speech that had ended;
    // `heardSecondsAgo`: how long ago the speech behind the words was last
    // heard, from the newest audio taken and the time the decode took since.
    // Audio still waiting does not count: a backlog delays the pause rather
    // than hastening it. False: stop.
    using Report = std::function<bool(const std::string& transcript, bool isRevision, double heardSecondsAgo)>;
    // How long ago speech was last heard, counted as for `Report`, where no
    // decode has shown its words yet: called when a pause ends speech, before
    // the decode of it (whose words follow in a report), and while an
    // utterance is open, every `speechHeardSeconds` of its audio. False: stop.
    using SpeechHeard = std::function<bool(double heardSecondsAgo)>;
    static constexpr double speechHeardSeconds = 0.5;
    // Seconds on a steady clock: how long decodes take.
    using Clock = std::function<double()>;

    // The transcript is written in `typography`: its language's.
    StreamingTranscriber(SegmentDecoder& decoder, VoiceDetector& detector, const TranscriberSettings& settings,
                         Clock clock, Report report, Typography typography = {}, SpeechHeard speechHeard = {});

    // Takes the next 16 kHz samples, best a window at a time; decodes
    // utterances they end.
    bool process(std::span<const float> samples);
    // Decodes the open utterance when a partial result is due. Call when no
    // more audio waits.
    bool decodeOpenUtteranceIfDue();
    // The audio has ended: the open utterance is decoded a last time unless
    // its last decode already heard all of it. The transcript then ends its
    // sentence (`withSentenceEnd`): it is the final text.
    bool finish();

    // While the room is loud (`loudRoomSeparationDecibels`), ended speech
    // (the context's decodes at pauses and at the stop) is decoded by
    // `reviser`, when not null: a slower model that hears better in noise and
    // among talkers, while the partials stay with the decoder. Its words
    // replace the partials' at every pause, so no partial decode spares it.
    void reviseEndedSpeechWith(SegmentDecoder* reviser) { reviser_ = reviser; }
    // How far the quiet of the audio so far lies below its loud, in dB;
    // none before two seconds of it.
    std::optional<double> roomSeparationDecibels() const;
    // Whether that is less than `loudRoomSeparationDecibels`, once speech
    // was heard: a silent microphone, or a room that is noisy while nobody
    // speaks, has no speech to revise.
    bool roomIsLoud() const;

    const std::string& transcript() const { return transcript_; }
    bool decoderFailed() const { return decoderFailed_; }

private:
    std::uint64_t samples(double seconds) const { return static_cast<std::uint64_t>(seconds * engineSampleRate); }
    std::span<const float> audioBetween(std::uint64_t start, std::uint64_t end) const;
    bool processWindow(std::span<const float> window);
    bool endAllSpeech();
    bool endUtterance(SpeechSpan speech, bool atStop);
    bool cutLongUtterance();
    std::uint64_t quietestPointBefore(std::uint64_t end) const;
    // The utterance [start, end) has ended, its speech heard until
    // `heardUntil`: its audio joins the context, which is decoded again
    // unless `decoded` already holds its words.
    bool addToContext(std::uint64_t start, std::uint64_t end, std::uint64_t heardUntil,
                      std::optional<std::string> decoded = std::nullopt);
    // A decode's text, how many of the words the model wrote were a loop
    // the trim left out, and, for ended speech the reviser decoded, the
    // words as it wrote them.
    struct Decoded {
        std::string text;
        std::size_t loopWords = 0;
        std::vector<HeardWord> heard;
    };
    // `audio` ends in `silence` samples of closing silence, not speech.
    std::optional<Decoded> decode(SegmentDecoder& decoder, std::span<const float> audio, std::size_t silence = 0);
    // Ended speech, heard with the closing silence after it.
    std::optional<Decoded> decodeEnded(std::vector<float>& audio);
    bool update(bool isRevision, std::uint64_t heardUntil);
    // How long ago the sample at `heardUntil` was heard.
    double secondsSinceHeard(std::uint64_t heardUntil) const;
    // The reviser, when ended speech is to be decoded by it now.
    SegmentDecoder* reviserNow() const;
    void dropAudioBefore(std::uint64_t position);

    SegmentDecoder& decoder_;
    SegmentDecoder* reviser_ = nullptr;
    RoomLoudness room_;
    VoiceDetector& detector_;
    const TranscriberSettings& settings_;
    Clock clock_;
    Report report_;
    SpeechHeard tellSpeechHeard_;
    Typography typography_;

    std::vector<float> audio_;       // the audio from `audioStart_` on
    std::uint64_t audioStart_ = 0;   // sample index of audio_[0]
    std::uint64_t position_ = 0;     // samples taken so far
    double positionTakenAt_ = 0;     // when the newest of them was taken, on `clock_`
    std::uint64_t finishedEnd_ = 0;  // where the last ended utterance's audio ends

    bool speechHeard_ = false;
    std::optional<std::uint64_t> openStart_;  // the open utterance, for partial results
    std::string openText_;
    std::uint64_t openDecodedUpTo_ = 0;
    std::uint64_t nextPartialAt_ = 0;
    std::uint64_t nextSpeechHeardAt_ = 0;  // when the open utterance next says it is heard

    std::vector<float> contextAudio_;  // the ended utterances the context holds, spliced
    std::string contextText_;          // the words of its last decode
    std::string finishedText_;         // the words of the contexts before it
    std::string transcript_;
    bool decoderFailed_ = false;
};

}  // namespace velmora
