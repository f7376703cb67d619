/*
 * Decodes the same audio twice, as a streamed dictation and in one piece, and prints how both
 * compare with the reference text in each chosen recording condition. printContextTable puts a
 * recording or paragraph in a condition and hands it to scored, which runs both decodes, times
 * them and returns their word errors. What the streamed run showed on the way goes through
 * readingOf into one Reading per condition, so the second table can follow the first without
 * decoding again. Babble, which has no reference, comes last and stays out of the error rates and
 * times.
 */
#include "bench/speech/context_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench/speech/talkers.h"
#include "speech/text/transcript_words.h"
#include "tests/speech/support/paragraphs.h"
#include "tests/speech/support/recording_conditions.h"
#include "tests/speech/support/word_error_rate.h"
#include "tests/speech/support/written_form.h"

namespace velmora::bench {

namespace {

constexpr double rate = 16000;

// Word errors of the two decodes against the same reference, for one item or summed over many.
struct Scores {
    testing::WordErrors streamed;
    testing::WordErrors whole;
};

// What a reader of the streamed dictations got, over the items of one
// condition.
struct Reading {
    // One for each dictation, so it is the total that writtenFinals is printed against.
    std::size_t finals = 0;
    std::size_t writtenFinals = 0;         // punctuated and capitalised
    std::size_t finalsWorse = 0;           // more word errors than the last partial before them
    std::size_t revisionsWorse = 0;        // more word errors than the partial they replaced
    std::size_t recordsWithSymbols = 0;    // partials and finals
    std::vector<std::pair<std::string, std::string>> worseRevisions;  // the partial before, the revision
    // Has an entry just for the runs that gave a separation, so it can be shorter than finals
    // says, or empty.
    std::vector<double> roomSeparations;  // dB, of each dictation

    // Counts add up and lists are joined, so the lowest and highest separation can still be found
    // after many dictations are summed.
    Reading& operator+=(const Reading& other) {
        finals += other.finals;
        writtenFinals += other.writtenFinals;
        finalsWorse += other.finalsWorse;
        revisionsWorse += other.revisionsWorse;
        recordsWithSymbols += other.recordsWithSymbols;
        worseRevisions.insert(worseRevisions.end(), other.worseRevisions.begin(), other.worseRevisions.end());
        roomSeparations.insert(roomSeparations.end(), other.roomSeparations.begin(), other.roomSeparations.end());
        return *this;
    }
};

// Judges one streamed run by the word errors of its texts against one reference. Worse means
// strictly more errors: a revision with 3 after a partial with 2 counts, one with 2 after 2 does
// not. A run without reports has no last partial, so its final is not counted as worse.
Reading readingOf(const std::string& reference, const testing::StreamedRun& run) {
    Reading reading;
    reading.finals = 1;
    reading.writtenFinals = testing::isPunctuatedAndCapitalised(run.final) ? 1 : 0;
    const auto errors = [&](const std::string& text) { return testing::wordErrors(reference, text).errors; };
    if (!run.reports.empty() && errors(run.final) > errors(run.lastPartial())) reading.finalsWorse = 1;
    for (std::size_t i = 0; i < run.reports.size(); ++i) {
        const auto& report = run.reports[i];
        if (testing::holdsNonSpeechSymbol(report.text)) ++reading.recordsWithSymbols;
        // The text a revision replaced is taken to be the report just before it, so a revision at
        // index 0 has nothing to be compared with. The pair is kept as well as counted so that
        // scored can print both texts.
        if (report.isRevision && i > 0 && errors(report.text) > errors(run.reports[i - 1].text)) {
            ++reading.revisionsWorse;
            reading.worseRevisions.push_back({run.reports[i - 1].text, report.text});
        }
    }
    // The final is a record too and is checked on its own, so a run with 5 reports adds at most 6.
    if (testing::holdsNonSpeechSymbol(run.final)) ++reading.recordsWithSymbols;
    if (run.roomSeparationDecibels) reading.roomSeparations.push_back(*run.roomSeparationDecibels);
    return reading;
}

// The time the decoding of all texts took, each way, and their audio.
struct DecodingTime {
    // Seconds, summed over all conditions and items before any division, so long items weigh more
    // than short ones.
    double streamed = 0;
    double whole = 0;
    double audio = 0;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One text, the reference and its audio in a condition, 16 kHz mono.
Scores scored(testing::StreamedDecoding& decoding, const std::string& reference, const std::vector<float>& audio,
              const std::string& shownAs, DecodingTime& time, Reading& reading) {
    const auto start = std::chrono::steady_clock::now();
    const auto run = decoding.streamedRun(audio);
    const auto& streamed = run.final;
    time.streamed += secondsSince(start);
    const auto read = readingOf(reference, run);
    reading += read;
    // A fresh start, because readingOf has scored the run's texts since the first one and that
    // time belongs to neither decode.
    const auto wholeStart = std::chrono::steady_clock::now();
    const auto whole = decoding.whole(audio);
    time.whole += secondsSince(wholeStart);
    // Samples over samples a second: 160000 samples add 10 s. Both decodes get the same audio, so
    // it is added once and divides both times.
    time.audio += audio.size() / rate;
    Scores scores{testing::wordErrors(reference, streamed), testing::wordErrors(reference, whole)};
    // An empty shownAs asks for no texts. The revisions printed below come from read, this item's
    // own, since reading already holds those of the condition's earlier items.
    if (!shownAs.empty()) {
        const auto lastPartial = run.lastPartial();
        std::printf("%s\n  reference:       %s\n  last partial (%2zu): %s\n  streamed (%2zu): %s\n  whole    (%2zu): "
                    "%s\n",
                    shownAs.c_str(), reference.c_str(), testing::wordErrors(reference, lastPartial).errors,
                    lastPartial.c_str(), scores.streamed.errors, streamed.c_str(), scores.whole.errors, whole.c_str());
        for (const auto& [before, revision] : read.worseRevisions) {
            std::printf("  a revision worse than the partial before it:\n    before (%2zu): %s\n    after  (%2zu): %s\n",
                        testing::wordErrors(reference, before).errors, before.c_str(),
                        testing::wordErrors(reference, revision).errors, revision.c_str());
        }
    }
    return scores;
}

// Copies the recordings whose names are not listed, keeping their order. With it a paragraph is
// put in a condition without its own recordings among those handed along.
std::vector<testing::Recording> othersThan(const std::vector<testing::Recording>& recordings,
                                           const std::vector<std::string>& names) {
    std::vector<testing::Recording> others;
    for (const auto& recording : recordings) {
        if (std::find(names.begin(), names.end(), recording.name) == names.end()) others.push_back(recording);
    }
    return others;
}

// There is no reference here, so the text is measured by its amount and its repetition: 150 words
// in 300 s print as 0.50 a second.
void babbleAlone(testing::StreamedDecoding& decoding, const std::vector<testing::Recording>& recordings) {
    constexpr double seconds = 300;
    const auto babble = fiveTalkers(recordings, seconds);
    if (babble.empty()) {
        std::printf("sox could not read the talkers\n");
        return;
    }
    const auto text = decoding.streamed(babble);
    const auto words = transcriptWords(text).size();
    std::printf("\nbabble of five talkers alone, %.0f s: %zu words (%.2f a second), a phrase at most %zu times in a "
                "row\n",
                seconds, words, words / seconds, longestRepeat(text));
}

}  // namespace

// The thread count and the loud room limit are printed as given and change nothing in the
// decoding, so they have to match how the caller set up the decoder.
void printContextTable(testing::StreamedDecoding& decoding, int threads, double loudRoomSeparationDecibels,
                       const std::vector<std::string>& rowsHolding, bool showTexts) {
    // Matches by substring, so one text can pick several conditions; with no texts, all are
    // picked.
    const auto chosen = [&](const std::string& name) {
        return rowsHolding.empty() || std::any_of(rowsHolding.begin(), rowsHolding.end(), [&](const std::string& text) {
                   return name.find(text) != std::string::npos;
               });
    };
    const auto recordings = testing::transcribedRecordings();
    const auto paragraphs = testing::paragraphs();
    std::printf("| condition | recordings, streamed | recordings, whole | paragraphs, streamed | paragraphs, whole |\n"
                "|---|---|---|---|---|\n");
    DecodingTime time;
    std::vector<std::pair<std::string, Reading>> readings;
    for (const auto& condition : testing::recordingConditions()) {
        if (!chosen(condition.name)) continue;
        // The reference points into the vector and holds for this pass of the loop. The next
        // emplace_back may move the elements, so it must not be kept longer.
        Reading& reading = readings.emplace_back(condition.name, Reading{}).second;
        // Errors are summed over the items and the rate is taken once at the end: 1 error in 10
        // words and 5 in 20 give 6 / 30 = 0.200, not 0.175, the mean of the two rates.
        Scores alone;
        for (const auto& recording : recordings) {
            const auto audio = testing::inCondition(recording, condition, 1, recordings, {rate, 1});
            const auto scores = scored(decoding, recording.reference, audio.samples,
                                       showTexts ? condition.name + ", " + recording.name : "", time, reading);
            alone.streamed += scores.streamed;
            alone.whole += scores.whole;
        }
        Scores joined;
        for (const auto& paragraph : paragraphs) {
            const auto audio = testing::inCondition(paragraph.samples, paragraph.name, condition, 1,
                                                    othersThan(recordings, paragraph.recordings), {rate, 1});
            const auto scores = scored(decoding, paragraph.reference, audio.samples,
                                       showTexts ? condition.name + ", " + paragraph.name : "", time, reading);
            joined.streamed += scores.streamed;
            joined.whole += scores.whole;
        }
        std::printf("| %s | %.3f | %.3f | %.3f | %.3f |\n", condition.name.c_str(), alone.streamed.rate(),
                    alone.whole.rate(), joined.streamed.rate(), joined.whole.rate());
    }
    std::printf("\nwhat a reader got, recordings and paragraphs together: finals punctuated and capitalised, finals "
                "with more word errors than the last partial before them, revisions with more than the partial they "
                "replaced, records (partials and finals) with a non-speech symbol, and how far the quiet of each "
                "dictation lay below its loud (dB, lowest / highest: the room is loud below %.0f)\n\n"
                "| condition | finals written | finals worse | revisions worse | records with symbols | room "
                "separation |\n"
                "|---|---|---|---|---|---|\n",
                loudRoomSeparationDecibels);
    Reading all;
    for (const auto& [name, reading] : readings) {
        const auto& separations = reading.roomSeparations;
        // Without separations both iterators are the end and must not be dereferenced. The check
        // on measured sees to that, and the row then shows 0 / 0.
        const auto [lowest, highest] = std::minmax_element(separations.begin(), separations.end());
        const bool measured = !reading.roomSeparations.empty();
        std::printf("| %s | %zu of %zu | %zu | %zu | %zu | %.0f / %.0f |\n", name.c_str(), reading.writtenFinals,
                    reading.finals, reading.finalsWorse, reading.revisionsWorse, reading.recordsWithSymbols,
                    measured ? *lowest : 0.0, measured ? *highest : 0.0);
        all += reading;
    }
    // The total row leaves its last cell blank, although the separations were joined with the
    // counts.
    std::printf("| all | %zu of %zu | %zu | %zu | %zu | |\n", all.writtenFinals, all.finals, all.finalsWorse,
                all.revisionsWorse, all.recordsWithSymbols);
    // When no condition was chosen no audio was decoded, and there is nothing to divide by.
    if (time.audio > 0) {
        std::printf("\ndecoding time for each second of audio, on %d thread: streamed %.3f s, whole %.3f s\n",
                    threads, time.streamed / time.audio, time.whole / time.audio);
    }
    // Runs after the times are printed, so its five minutes are not in them. Any text found within
    // the name picks it, "babble" as well as "alone".
    if (chosen("babble alone")) babbleAlone(decoding, recordings);
}

}  // namespace velmora::bench
