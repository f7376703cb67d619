#include "speech/streaming/streaming_transcriber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "speech/recognition/engine_audio.h"
#include "speech/streaming/reviser_loading.h"
#include "tests/speech/streaming/scripted_detector.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

// A decoder whose text says which audio it was given: how many speech
// samples, in tenths of a second ("w3" for 0.3 s; the transcript begins
// with a capital, "W3"). Each decode takes `decodeSeconds` on the virtual
// clock; samples from 0.5 up are speech. With `loopsOnTrailingSilence`,
// audio that ends in 0.4 s without speech sets it writing one word over and over; `partialSuffix` is written
// after the text of audio that does not (the partial decodes).
class ScriptedDecoder final : public SegmentDecoder {
public:
    explicit ScriptedDecoder(double& clock) : clock_(clock) {}

    std::optional<std::string> decode(std::span<const float> samples) override {
        clock_ += decodeSeconds;
        lengths.push_back(samples.size());
        if (fails) return std::nullopt;
        std::size_t speech = 0;
        for (const float sample : samples) speech += sample >= 0.5f;
        const auto text = "w" + std::to_string(speech * 10 / engineSampleRate);
        const auto tail = samples.last(std::min(samples.size(), std::size_t(at(0.4))));
        const bool silentTail = std::all_of(tail.begin(), tail.end(), [](float sample) { return sample < 0.5f; });
        if (!silentTail) return last(text + partialSuffix);
        return last(loopsOnTrailingSilence ? text + " w w w w w w" : text + doubtedTail);
    }
    std::vector<HeardWord> lastHeardWords() const override {
        std::vector<HeardWord> heard;
        std::istringstream words(last_);
        for (std::string word; words >> word;) heard.push_back({word, " " + word == doubtedTail});
        return heard;
    }

    double decodeSeconds = 0.01;
    bool fails = false;
    bool loopsOnTrailingSilence = false;
    std::string partialSuffix;
    std::string doubtedTail;  // written after ended speech, a word the model doubts
    std::vector<std::size_t> lengths;  // of every decode, in samples

private:
    std::string last(std::string text) {
        last_ = text;
        return text;
    }
    double& clock_;
    std::string last_;
};

struct Report {
    std::string transcript;
    bool isRevision;
    double heardSecondsAgo;
    double takenSeconds;  // the audio taken when the report came
    double clockSeconds;  // and the clock then
};

class StreamingTranscriberTest : public ::testing::Test {
protected:
    StreamingTranscriberTest() {
        settings.partialCadenceSeconds = 0.5;
        settings.marginSeconds = 0.2;
        settings.onsetLookbackSeconds = 0.6;
        settings.closingSilenceSeconds = 0.5;
    }

    StreamingTranscriber& transcriber() {
        if (!transcriber_) {
            transcriber_.emplace(decoder, detector, settings, [this] { return clock; },
                                 [this](const std::string& text, bool isRevision, double heardSecondsAgo) {
                                     const double taken = double(detector.given()) / engineSampleRate;
                                     reports.push_back({text, isRevision, heardSecondsAgo, taken, clock});
                                     return true;
                                 },
                                 typography,
                                 [this](double heardSecondsAgo) {
                                     const Pause told{decoder.lengths.size(), reports.size(), clock - heardSecondsAgo,
                                                      clock};
                                     (detector.hearsSpeech() ? speechGoingOn : pauses).push_back(told);
                                     return true;
                                 });
        }
        return *transcriber_;
    }

    // Feeds `seconds` of speech (or the quiet of a room, 80 dB below it: no
    // microphone gives digital silence in a room) as a microphone would, 0.1 s at
    // a time, the clock running with the audio; asks for a partial result
    // after each piece, as the task does when no backlog waits;
    // `afterTaken` runs between taking a piece and that request.
    void play(double seconds, bool speech, const std::function<void()>& afterTaken = [] {}) {
        const std::vector<float> piece(at(0.1), speech ? 1.0f : 1e-4f);
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
            clock += 0.1;
            ASSERT_TRUE(transcriber().process(piece));
            afterTaken();
            ASSERT_TRUE(transcriber().decodeOpenUtteranceIfDue());
        }
    }

    double clock = 0;
    TranscriberSettings settings;
    Typography typography;
    ScriptedDetector detector{0.5};
    ScriptedDecoder decoder{clock};
    std::vector<Report> reports;
    // Each pause heard: how many decodes and reports came before it, when
    // its speech was last heard and when it was told, on the clock.
    struct Pause {
        std::size_t decodes;
        std::size_t reports;
        double heardAt;
        double toldAt;
    };
    std::vector<Pause> pauses;
    // The same, told while the detector still heard speech.
    std::vector<Pause> speechGoingOn;

private:
    std::optional<StreamingTranscriber> transcriber_;
};

TEST_F(StreamingTranscriberTest, OpenUtteranceIsDecodedAgainAtTheCadenceWithAllItsAudio) {
    play(0.5, false);
    play(3.0, true);
    // The first decode as soon as speech is heard, then every 0.5 s of audio.
    ASSERT_EQ(decoder.lengths.size(), 6u);
    for (std::size_t i = 1; i < decoder.lengths.size(); ++i) {
        EXPECT_EQ(decoder.lengths[i] - decoder.lengths[i - 1], at(0.5));
    }
    EXPECT_EQ(reports.back().transcript, "W26");  // decoded 2.6 s into the speech
    for (const auto& report : reports) EXPECT_FALSE(report.isRevision);
}

TEST_F(StreamingTranscriberTest, SlowDecodesAreSpacedSoTheyTakeAtMostTheirShareOfTime) {
    settings.partialDecodeShare = 0.4;
    decoder.decodeSeconds = 0.8;  // far slower than the cadence
    play(0.5, false);
    play(6.0, true);
    // Each decode waits 0.8 / 0.4 = 2 s of audio after the last, and hears
    // all the audio up to its start: the decodes that fell due meanwhile are
    // not made.
    ASSERT_EQ(decoder.lengths.size(), 3u);
    EXPECT_EQ(decoder.lengths[1] - decoder.lengths[0], at(2.0));
    EXPECT_EQ(decoder.lengths[2] - decoder.lengths[1], at(2.0));
}

TEST_F(StreamingTranscriberTest, APauseDecodesTheUtteranceWithTheSpeechBeforeIt) {
    play(0.5, false);
    play(1.0, true);
    play(1.0, false);
    EXPECT_EQ(transcriber().transcript(), "W10");
    play(2.0, true);
    EXPECT_EQ(transcriber().transcript(), "W10 w16");  // the open utterance's last partial after the context
    play(1.0, false);
    // Both utterances with their margins, spliced without the pause between
    // them, then the closing silence: their words replace those of the first
    // as a revision.
    EXPECT_EQ(decoder.lengths.back(), at(1.4 + 2.4 + 0.5));
    EXPECT_EQ(transcriber().transcript(), "W30");
    EXPECT_TRUE(reports.back().isRevision);
}

// The pause is timed from the speech: a partial decode's words were heard
// up to the end of its audio, and an ended utterance's up to where the
// detector heard its speech end, not where its margin or the pause ends;
// the time a decode takes counts too, as the audio after it comes meanwhile.
TEST_F(StreamingTranscriberTest, ReportsSayHowLongAgoTheirSpeechWasHeard) {
    decoder.decodeSeconds = 0.2;
    settings.partialDecodeShare = 1;
    play(0.5, false);
    play(1.2, true);
    ASSERT_FALSE(reports.empty());
    const auto partial = reports.back();
    EXPECT_FALSE(partial.isRevision);
    // Decoded 1.1 s into the speech, the newest audio then.
    EXPECT_NEAR(partial.takenSeconds, 1.6, 1e-9);
    EXPECT_NEAR(partial.heardSecondsAgo, 0.2, 1e-9);
    play(1.0, false);
    const auto revision = reports.back();
    EXPECT_TRUE(revision.isRevision);
    EXPECT_NEAR(revision.takenSeconds - revision.heardSecondsAgo, 1.7 - 0.2, 1e-9);
}

// A pause is told before the decode of the speech it ended, from where
// that speech was heard: the decode's words, which may hold the last ones
// spoken, come only later.
TEST_F(StreamingTranscriberTest, APauseIsToldBeforeTheDecodeOfTheSpeechItEnded) {
    decoder.decodeSeconds = 0.2;
    settings.partialDecodeShare = 1;
    play(0.5, false);
    play(1.2, true);
    EXPECT_TRUE(pauses.empty());
    play(1.0, false);
    ASSERT_EQ(pauses.size(), 1u);
    // Told before the last decode, whose revision is the last report.
    EXPECT_EQ(pauses[0].decodes, decoder.lengths.size() - 1);
    EXPECT_EQ(pauses[0].reports, reports.size() - 1);
    const auto revision = reports.back();
    EXPECT_TRUE(revision.isRevision);
    EXPECT_NEAR(pauses[0].heardAt, revision.clockSeconds - revision.heardSecondsAgo, 1e-9);
}

// Decodes of a long utterance can come seconds apart; between them the
// utterance says every half second that it is heard, so a pause is never
// timed from the last decode while the speaker talks on.
TEST_F(StreamingTranscriberTest, SpeechGoingOnIsToldBetweenSlowDecodes) {
    settings.partialDecodeShare = 0.4;
    decoder.decodeSeconds = 0.8;  // decodes 2.8 s apart on the clock
    play(0.5, false);
    play(6.0, true);
    ASSERT_EQ(decoder.lengths.size(), 3u);
    ASSERT_FALSE(speechGoingOn.empty());
    // Told from the speech's first moment on, at most half a second of audio
    // and a decode apart, each from the newest speech taken.
    EXPECT_LT(speechGoingOn.front().toldAt, 0.5 + 0.1 + decoder.decodeSeconds + 1e-9);
    EXPECT_GT(speechGoingOn.back().toldAt, 6.5 - 0.5 - 1e-9);
    for (std::size_t i = 1; i < speechGoingOn.size(); ++i) {
        EXPECT_LE(speechGoingOn[i].toldAt - speechGoingOn[i - 1].toldAt, 0.5 + decoder.decodeSeconds + 1e-9);
    }
    for (const auto& told : speechGoingOn) EXPECT_NEAR(told.heardAt, told.toldAt, 1e-9);
    // The pause is told once, when the detector hears it.
    play(1.0, false);
    EXPECT_EQ(pauses.size(), 1u);
}

// The detector ends speech at its last voiced sound; a consonant fading after
// it (20 dB down, too faint for the detector) is still the speaker's.
TEST_F(StreamingTranscriberTest, AnEndedUtteranceIsHeardUntilItsVoiceFades) {
    play(0.5, false);
    play(1.0, true);
    ASSERT_TRUE(transcriber().process(std::vector<float>(at(0.2), 0.1f)));
    play(1.0, false);
    ASSERT_FALSE(reports.empty());
    const auto revision = reports.back();
    EXPECT_TRUE(revision.isRevision);
    EXPECT_NEAR(revision.takenSeconds - revision.heardSecondsAgo, 1.7 - decoder.decodeSeconds, 1e-9);
}

// A model can fall into a loop over the closing silence where it would not
// without it: the decode without it stands then.
TEST_F(StreamingTranscriberTest, AClosingSilenceThatSetsTheModelLoopingIsLeftOut) {
    decoder.loopsOnTrailingSilence = true;
    play(0.5, false);
    play(1.0, true);
    play(1.0, false);
    ASSERT_GE(decoder.lengths.size(), 2u);
    EXPECT_EQ(decoder.lengths[decoder.lengths.size() - 2], at(1.4 + 0.5));
    EXPECT_EQ(decoder.lengths.back(), at(1.4));
    EXPECT_EQ(transcriber().transcript(), "W10");
}

// The reader saw the utterance's words with their mark; the revision that
// leaves the mark out keeps it.
TEST_F(StreamingTranscriberTest, ARevisionWithoutTheMarksOfTheWordsItReplacesKeepsThem) {
    decoder.partialSuffix = ".";
    play(0.5, false);
    play(1.0, true);
    EXPECT_EQ(transcriber().transcript(), "W6.");
    play(1.0, false);
    EXPECT_TRUE(reports.back().isRevision);
    EXPECT_EQ(transcriber().transcript(), "W10.");
}

// Every report is written in the language's typography; the revision that
// keeps the mark keeps its spacing.
TEST_F(StreamingTranscriberTest, ReportsAreWrittenInTheLanguagesTypography) {
    typography = typographyOf("fr");
    decoder.partialSuffix = " ?";
    play(0.5, false);
    play(1.0, true);
    EXPECT_EQ(transcriber().transcript(), "W6\u202F?");
    play(1.0, false);
    EXPECT_EQ(transcriber().transcript(), "W10\u202F?");
    ASSERT_TRUE(transcriber().finish());
    EXPECT_EQ(transcriber().transcript(), "W10\u202F?");
}

TEST_F(StreamingTranscriberTest, SymbolsTheDecoderWritesReachNoReport) {
    decoder.partialSuffix = " \u266a [Music]";
    play(0.5, false);
    play(1.0, true);
    play(1.0, false);
    ASSERT_FALSE(reports.empty());
    for (const auto& report : reports) EXPECT_EQ(report.transcript.find_first_of("[\xe2"), std::string::npos) << report.transcript;
    EXPECT_EQ(transcriber().transcript(), "W10");
}

TEST_F(StreamingTranscriberTest, AContextThatWouldGrowPastItsLimitIsFinishedAndANewOneBegins) {
    settings.contextSeconds = 4.0;
    play(0.5, false);
    for (int i = 0; i < 4; ++i) {
        play(1.0, true);
        play(1.0, false);
    }
    // Each utterance is 1.4 s with its margins: two fit, a third would not.
    EXPECT_EQ(transcriber().transcript(), "W20 w20");
    for (const auto length : decoder.lengths) EXPECT_LE(length, at(4.0));
    ASSERT_TRUE(transcriber().finish());
    EXPECT_EQ(transcriber().transcript(), "W20 w20.");
}

TEST_F(StreamingTranscriberTest, AtTheStopTheOpenUtteranceIsDecodedWithTheContext) {
    play(0.5, false);
    play(1.0, true);
    play(1.0, false);
    play(1.0, true);  // decoded 0.9 s into it: the stop comes right after a decode
    const auto decodes = decoder.lengths.size();
    ASSERT_TRUE(transcriber().finish());
    ASSERT_EQ(decoder.lengths.size(), decodes + 1);
    EXPECT_EQ(transcriber().transcript(), "W20.");
    EXPECT_TRUE(reports.back().isRevision);
}

TEST_F(StreamingTranscriberTest, EndedUtteranceIsDecodedWithItsMarginsWhenPartialsMissedSomeOfIt) {
    settings.partialCadenceSeconds = 10;  // one partial at the onset, then none
    play(0.5, false);
    play(1.0, true);
    play(1.0, false);
    // The decode at the end heard the whole speech and 0.2 s on either side,
    // then the closing silence; its words revise those of the partial result.
    EXPECT_EQ(decoder.lengths.back(), at(1.4 + 0.5));
    EXPECT_EQ(transcriber().transcript(), "W10");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[0].isRevision);
    EXPECT_TRUE(reports[1].isRevision);
}

struct StopCase : NamedCase {
    double speechAfterLastDecode;  // seconds of speech between the last partial decode and the stop
    bool decodesAtStop;
};

class StopDuringSpeech : public StreamingTranscriberTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopDuringSpeech, DecodesTheOpenUtteranceOnceMoreOnlyWhenItsLastDecodeIsStale) {
    settings.partialCadenceSeconds = 1.0;
    play(0.5, false);
    play(1.1 + GetParam().speechAfterLastDecode, true);  // decodes 0.1 s into the speech and 1 s later
    const auto decodes = decoder.lengths.size();
    ASSERT_TRUE(transcriber().finish());
    EXPECT_EQ(decoder.lengths.size() - decodes, GetParam().decodesAtStop ? 1u : 0u);
    const auto words = "W" + std::to_string(static_cast<int>((1.1 + GetParam().speechAfterLastDecode) * 10 + 0.5));
    // Ended, the utterance is reported as a revision even when its words
    // stay; the final ends its sentence.
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(reports.back().isRevision);
    EXPECT_EQ(reports.back().transcript, words);
    EXPECT_EQ(transcriber().transcript(), words + ".");
}

INSTANTIATE_TEST_SUITE_P(Cases, StopDuringSpeech,
                         ::testing::Values(StopCase{"RightAfterADecode", 0.0, false},
                                           StopCase{"WordsSinceTheLastDecode", 0.4, true}),
                         caseName);

// In a loud room a reviser hears every ended stretch of speech, at pauses
// and at the stop (even when the last partial heard it all); the partials
// stay with the decoder. In a quiet one it hears nothing.
TEST_F(StreamingTranscriberTest, InALoudRoomAReviserDecodesEndedSpeechAndThePartialsStayWithTheDecoder) {
    settings.loudRoomSeparationDecibels = 200;  // the scripted room's 80 dB: loud
    ScriptedDecoder reviser{clock};
    transcriber().reviseEndedSpeechWith(&reviser);
    play(0.5, false);
    play(1.0, true);
    EXPECT_FALSE(decoder.lengths.empty());
    EXPECT_TRUE(reviser.lengths.empty());
    play(1.0, false);
    // The utterance with its margins and the closing silence.
    ASSERT_EQ(reviser.lengths.size(), 1u);
    EXPECT_EQ(reviser.lengths.back(), at(1.4 + 0.5));
    EXPECT_EQ(transcriber().transcript(), "W10");
    play(1.0, true);
    ASSERT_TRUE(transcriber().finish());
    EXPECT_EQ(reviser.lengths.size(), 2u);
    EXPECT_EQ(transcriber().transcript(), "W20.");
}

TEST_F(StreamingTranscriberTest, InALoudRoomAReviserHearsTheStopsUtteranceEvenWhenItsLastPartialHeardItAll) {
    settings.loudRoomSeparationDecibels = 200;
    ScriptedDecoder reviser{clock};
    transcriber().reviseEndedSpeechWith(&reviser);
    settings.partialCadenceSeconds = 1.0;
    play(0.5, false);
    play(1.1, true);  // the last partial decode hears all of it
    ASSERT_TRUE(transcriber().finish());
    EXPECT_EQ(reviser.lengths.size(), 1u);
    EXPECT_EQ(transcriber().transcript(), "W11.");
}

// A word the reviser doubts past the end of the partials' words is most
// often a talker's nearby: it is left out. The decoder's own doubts are not
// weighed against its partials.
TEST_F(StreamingTranscriberTest, AWordTheReviserDoubtsPastThePartialsIsLeftOut) {
    settings.loudRoomSeparationDecibels = 200;
    ScriptedDecoder reviser{clock};
    reviser.doubtedTail = " joined";
    transcriber().reviseEndedSpeechWith(&reviser);
    play(0.5, false);
    play(1.5, true);
    play(1.0, false);
    ASSERT_TRUE(transcriber().finish());
    ASSERT_EQ(reviser.lengths.size(), 1u);
    EXPECT_EQ(transcriber().transcript(), "W15.");
}

TEST_F(StreamingTranscriberTest, TheDecodersOwnDoubtsLeaveItsWordsAsTheyAre) {
    decoder.doubtedTail = " joined";
    play(0.5, false);
    play(1.5, true);
    play(1.0, false);
    ASSERT_TRUE(transcriber().finish());
    EXPECT_EQ(transcriber().transcript(), "W15 joined.");
}

TEST_F(StreamingTranscriberTest, InAQuietRoomAReviserHearsNothing) {
    ScriptedDecoder reviser{clock};
    transcriber().reviseEndedSpeechWith(&reviser);
    play(0.5, false);
    play(1.0, true);
    play(1.0, false);
    play(1.0, true);
    ASSERT_TRUE(transcriber().finish());
    EXPECT_TRUE(reviser.lengths.empty());
    EXPECT_EQ(transcriber().transcript(), "W20.");
    ASSERT_TRUE(transcriber().roomSeparationDecibels());
    EXPECT_GT(*transcriber().roomSeparationDecibels(), settings.loudRoomSeparationDecibels);
}

// The reviser is loaded, on a thread of its own, only once the room is
// loud, and the first decode that needs it waits for it; one that cannot be
// loaded leaves the decoder to decode in its place.
struct LoadCase : NamedCase {
    double separationDecibels;  // below which the room is loud
    bool loads;                 // whether the loader gives a decoder
    int expectedLoads;
    bool reviserDecodesEndedSpeech;
};

class ReviserLoad : public StreamingTranscriberTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ReviserLoad, StartsOnlyInALoudRoomAndTheReviserThenHearsTheEndedSpeech) {
    settings.loudRoomSeparationDecibels = GetParam().separationDecibels;
    std::atomic<int> loads = 0;
    ScriptedDecoder* loaded = nullptr;
    ReviserLoading reviser(
        [&]() -> std::unique_ptr<SegmentDecoder> {
            ++loads;
            if (!GetParam().loads) return nullptr;
            auto made = std::make_unique<ScriptedDecoder>(clock);
            loaded = made.get();
            return made;
        },
        decoder);
    const auto update = [&] { reviser.update(transcriber()); };
    play(0.5, false, update);
    play(1.5, true, update);
    const auto decodesBeforeThePause = decoder.lengths.size();
    play(1.0, false, update);
    ASSERT_TRUE(transcriber().finish());
    EXPECT_EQ(loads, GetParam().expectedLoads);
    EXPECT_EQ(transcriber().transcript(), "W15.");
    if (GetParam().reviserDecodesEndedSpeech) {
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->lengths.size(), 1u);
        EXPECT_EQ(loaded->lengths.back(), at(1.9 + 0.5));
    } else {
        // The decoder decoded the ended utterance too.
        EXPECT_GT(decoder.lengths.size(), decodesBeforeThePause);
        EXPECT_EQ(decoder.lengths.back(), at(1.9 + 0.5));
    }
}

// A microphone that gives only digital silence says nothing of the room:
// nothing to revise, nothing loaded.
TEST_F(StreamingTranscriberTest, ASilentMicrophoneIsNoLoudRoom) {
    bool loaded = false;
    ReviserLoading reviser(
        [&]() -> std::unique_ptr<SegmentDecoder> {
            loaded = true;
            return nullptr;
        },
        decoder);
    const std::vector<float> silence(at(0.1), 0.0f);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(transcriber().process(silence));
        reviser.update(transcriber());
    }
    EXPECT_FALSE(transcriber().roomSeparationDecibels());
    EXPECT_FALSE(transcriber().roomIsLoud());
    EXPECT_FALSE(loaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReviserLoad,
                         ::testing::Values(LoadCase{"QuietRoom", 20, true, 0, false},
                                           LoadCase{"LoudRoom", 200, true, 1, true},
                                           LoadCase{"LoudRoomReviserFailsToLoad", 200, false, 1, false}),
                         caseName);

TEST_F(StreamingTranscriberTest, SpeechWithoutAPauseIsCutAtItsQuietestPoint) {
    settings.longestUtteranceSeconds = 5;
    settings.cutSearchSeconds = 2;
    play(0.5, false);
    play(3.5, true);
    // A dip too short for the detector, 3.5 s into the speech.
    const std::vector<float> dip(at(0.2), 0.0f);
    ASSERT_TRUE(transcriber().process(dip));
    play(3.0, true);
    // The first utterance ends in the dip, the rest opens the next; at the
    // stop both are decoded together.
    ASSERT_GE(decoder.lengths.size(), 1u);
    EXPECT_EQ(transcriber().transcript().substr(0, 4), "W35 ");
    ASSERT_TRUE(transcriber().finish());
    EXPECT_EQ(transcriber().transcript(), "W65.");
}

TEST_F(StreamingTranscriberTest, DecoderFailureStopsTheWork) {
    decoder.fails = true;
    play(0.5, false);
    const std::vector<float> speech(at(0.5), 1.0f);
    ASSERT_TRUE(transcriber().process(speech));
    EXPECT_FALSE(transcriber().decodeOpenUtteranceIfDue());
    EXPECT_TRUE(transcriber().decoderFailed());
}

TEST_F(StreamingTranscriberTest, SilenceAloneDecodesNothing) {
    play(5.0, false);
    ASSERT_TRUE(transcriber().finish());
    EXPECT_TRUE(decoder.lengths.empty());
    EXPECT_EQ(transcriber().transcript(), "");
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace velmora::testing
