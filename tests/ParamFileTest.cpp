/*
 * Tests how evaluation parameters are read from text and loaded from disk. readEvalParams turns
 * file text into ordered name/value pairs and appends warnings to a log. makeEvalState turns those
 * pairs into the value and weight arrays of an EvalState. loadEvalParams picks a file, either from
 * an explicit name or from the evalParamsFile setting joined with "-", the version and ".txt". It
 * reads that file and returns the state, the log and the name of an explicitly named file. The
 * ParamFileDir fixture gives each file test its own temporary directory, so the tests never see
 * each other's files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Config/Config.h"
#include "Eval/Eval.h"
#include "Params/ParamFile.h"

namespace {

namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, double>>;

// Runs readEvalParams under the fixed name p.txt, which every expected warning below quotes. The
// log is copied out only when the caller passes somewhere to put it.
Entries read(std::string_view text, std::vector<ParamLogLine>* logOut = nullptr) {
    std::vector<ParamLogLine> log;
    Entries e = readEvalParams(text, "p.txt", log);
    if (logOut) *logOut = log;
    return e;
}

// A fresh directory per test, removed afterwards.
class ParamFileDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The path joins the process id and the test name, so separate tests and concurrent test
        // processes get distinct directories. Any leftover of the same name is removed before the
        // directory is created.
        dir = fs::temp_directory_path() / ("brev_paramfile_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        // Binary mode writes the bytes unchanged, so \r\n and the sizes checked against
        // maxParamFileSize are exactly what the test gave. The temporary stream is closed at the
        // end of this statement, before the path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // A configuration whose evalParamsFile setting points into the test directory.
    GConfig configFor(const std::string& base) const {
        // Callers dereference the result with *configFor, since loadEvalParams takes the
        // configuration itself.
        return defaultMConfig().setStrParam("evalParamsFile", (dir / base).string());
    }

    // Absolute path of this test's own directory, set in SetUp and removed in TearDown.
    fs::path dir;
};

// Blanks anywhere in a name or value are dropped, so "passPawn 4 = 5 5" yields passPawn4 with 55,
// including the non-ASCII blanks of the two last-but-one cases. Exponents of either case are read,
// and a trailing \r is ignored. Blank, empty and "--" lines give nothing, even after leading
// blanks. A value too small to represent reads as 0 without a warning.
TEST(ReadEvalParams, ReadsTheDocumentedLineForms) {
    struct Case {
        std::string line;
        Entries want;
    };
    const std::vector<Case> cases{
        {"bishopPair = 40", {{"bishopPair", 40}}},
        {"passPawn 4 = 5 5", {{"passPawn4", 55}}},
        {"kingCenter=-2.5e1", {{"kingCenter", -25}}},
        {"kingSafe = 1E+1\r", {{"kingSafe", 10}}},
        {"kingSafe = 0.5e-0", {{"kingSafe", 0.5}}},
        {"\t  \t", {}},
        {"", {}},
        {"-- comment text", {}},
        {"  -- bishopPair = 90", {}},
        {"\xC2\xA0--bishopPair = 90", {}},
        {"bishop\xC2\xA0Pair = 4\xE2\x80\x83" "0", {{"bishopPair", 40}}},
        {"kingSafe = 1e-400", {{"kingSafe", 0}}},
    };
    for (const Case& c : cases) {
        std::vector<ParamLogLine> log;
        // Good lines must also leave the log empty.
        EXPECT_EQ(read(c.line, &log), c.want) << c.line;
        EXPECT_TRUE(log.empty()) << c.line;
    }
}

// The expected reasons show the order of checks: a missing "=" first, then the name, then the
// value. The value is quoted with its blanks removed, as in "40--note", so no comment may follow a
// value. Signs other than a leading minus, bare points, hex, nan and inf are all refused, and
// control bytes print as "?".
TEST(ReadEvalParams, SkipsUnreadableLinesWithAWarningNamingLineAndReason) {
    struct Case {
        std::string line;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"kingSafe", "no \"=\""},
        {"hello world", "no \"=\""},
        {"-x = 1", "unknown parameter name \"-x\""},
        {"BishopPair = 1", "unknown parameter name \"BishopPair\""},
        {"= 1", "unknown parameter name \"\""},
        {"x = 1 = 2", "unknown parameter name \"x\""},
        {"bishopPair = 40 -- note", "value \"40--note\" of bishopPair is not a number"},
        {"bishopPair = 1 = 2", "value \"1=2\" of bishopPair is not a number"},
        {"bishopPair = +5", "value \"+5\" of bishopPair is not a number"},
        {"bishopPair = .5", "value \".5\" of bishopPair is not a number"},
        {"bishopPair = 5.", "value \"5.\" of bishopPair is not a number"},
        {"bishopPair = 5e", "value \"5e\" of bishopPair is not a number"},
        {"bishopPair = 0x10", "value \"0x10\" of bishopPair is not a number"},
        {"bishopPair = nan", "value \"nan\" of bishopPair is not a number"},
        {"bishopPair = NaN", "value \"NaN\" of bishopPair is not a number"},
        {"bishopPair = inf", "value \"inf\" of bishopPair is not a number"},
        {"bishopPair = (5)", "value \"(5)\" of bishopPair is not a number"},
        {"bishopPair =", "value \"\" of bishopPair is not a number"},
        {"bishopPair = 5\x01", "value \"5?\" of bishopPair is not a number"},
        {"bishopPair = -inf", "value \"-inf\" of bishopPair is not a number"},
        {"bishopPair = 1e400x", "value \"1e400x\" of bishopPair is not a number"},
    };
    for (const Case& c : cases) {
        std::vector<ParamLogLine> log;
        EXPECT_EQ(read("-- first line\n" + c.line + "\n", &log), Entries{}) << c.line;
        ASSERT_EQ(log.size(), 1u) << c.line;
        EXPECT_EQ(log[0].category, "Warn");
        EXPECT_EQ(log[0].text, "Parameter file p.txt, line 2: " + c.reason + "; line skipped") << c.line;
    }
}

// A value outside a parameter's bounds is clamped in the returned entry itself, even when it
// overflows double: 1e400 reaches the upper bound and -1e400 the lower. The weight is the clamped
// value rounded, so 40.5 keeps value 40.5 but weight 40. 100.6 clamps to 100 first, so its weight
// stays at the bound.
TEST(ReadEvalParams, ClampsNumbersOfAnySizeToTheBoundsBeforeRounding) {
    struct Case {
        std::string line;
        int index;
        double value;
        int weight;
    };
    const std::vector<Case> cases{
        {"bishopPair = 1e10", 1, 100, 100},
        {"bishopPair = 100.6", 1, 100, 100},
        {"bishopPair = 1e400", 1, 100, 100},
        {"bishopPair = -1e400", 1, 0, 0},
        {"bishopPair = 40.5", 1, 40.5, 40},
        {"kingCenter = -3000000000", 8, -100, -100},
        {"kingCenter = 1e400", 8, 20, 20},
        {"kingCenter = -1e400", 8, -100, -100},
        {"kingCenter = -0.000000000000000000001e-400", 8, 0, 0},
        {"kingSafe = 99999999999999999999999999999", 5, 20, 20},
    };
    for (const Case& c : cases) {
        std::vector<ParamLogLine> log;
        const Entries entries = read(c.line, &log);
        EXPECT_TRUE(log.empty()) << c.line;
        ASSERT_EQ(entries.size(), 1u) << c.line;
        EXPECT_EQ(entries[0].second, c.value) << c.line;
        // The clamped value must also reach paramValues, and its rounding paramWeights, at the
        // index each case names.
        const EvalState st = makeEvalState(entries);
        EXPECT_EQ(st.paramValues[c.index], c.value) << c.line;
        EXPECT_EQ(st.paramWeights[c.index], c.weight) << c.line;
    }
}

// Only the first twenty bad lines get their own warning. One summary line then counts the rest,
// with singular or plural wording. For example, 500000 bad lines give a count of 499980. A good
// line after all of them is still read.
TEST(ReadEvalParams, WarnsOfTwentyBadLinesAndThenOnlyCountsTheRest) {
    struct Case {
        std::size_t badLines;
        std::string countLine;
    };
    const std::vector<Case> cases{
        {20, ""},
        {21, "Parameter file p.txt: 1 more bad line skipped"},
        {25, "Parameter file p.txt: 5 more bad lines skipped"},
        {500000, "Parameter file p.txt: 499980 more bad lines skipped"},
    };
    for (const Case& c : cases) {
        std::string text;
        for (std::size_t i = 0; i < c.badLines; ++i) text += "x\n";
        std::vector<ParamLogLine> log;
        EXPECT_EQ(read(text + "bishopPair = 40\n", &log), (Entries{{"bishopPair", 40}})) << c.badLines;
        // Exactly twenty bad lines give twenty warnings and no summary.
        ASSERT_EQ(log.size(), c.countLine.empty() ? 20u : 21u) << c.badLines;
        EXPECT_EQ(log[19].text, "Parameter file p.txt, line 20: no \"=\"; line skipped");
        if (!c.countLine.empty()) {
            EXPECT_EQ(log[20], (ParamLogLine{"Warn", c.countLine}));
        }
    }
}

// Every control character of the file name, here the escape byte and the newline, is shown as "?".
// The warning therefore stays a single plain line.
TEST(ReadEvalParams, ShowsControlCharactersOfTheFileNameAsQuestionMarks) {
    std::vector<ParamLogLine> log;
    readEvalParams("x", "p\x1b[2J\n.txt", log);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Parameter file p?[2J?.txt, line 1: no \"=\"; line skipped");
}

// A leading byte order mark is skipped, and both \r\n and \n end a line. A last line without a
// newline is still read. Repeated names are kept in file order, not merged.
TEST(ReadEvalParams, IgnoresAByteOrderMarkAndKeepsLineOrder) {
    const Entries want{{"kingCenter", -20}, {"bishopPair", 3}, {"kingCenter", -30}};
    EXPECT_EQ(read("\xEF\xBB\xBFkingCenter = -20\r\nbishopPair=3\n\nkingCenter = -30"), want);
}

// The bad second line is skipped with a single warning, so the earlier -20 stays in force.
TEST(ReadEvalParams, AnUnreadableLineKeepsTheEarlierValue) {
    std::vector<ParamLogLine> log;
    const EvalState st = makeEvalState(read("kingCenter = -20\nkingCenter = oops\n", &log));
    EXPECT_EQ(st.paramValues[8], -20);
    EXPECT_EQ(log.size(), 1u);
}

// The later of two entries wins (-30), and values above a bound are clamped: mobilityQueen 70
// gives 50 and materialDiff 3 gives 1. A commented-out line leaves the default, which shows as 50
// for bishopPair here.
TEST(ReadEvalParams, FileSettingsFeedTheEvaluationState) {
    struct Case {
        std::string text;
        int index;
        double value;
    };
    const std::vector<Case> cases{
        {"kingCenter = -20\nkingCenter = -30\n", 8, -30},
        {"mobilityQueen = 70", 13, 50},
        {"materialDiff = 3", 0, 1},
        {"-- bishopPair = 90\n", 1, 50},
        {"bishopPair = 90\n", 1, 90},
        {"bishop Pair = 9 0.0\n", 1, 90},
    };
    for (const Case& c : cases) EXPECT_EQ(makeEvalState(read(c.text)).paramValues[c.index], c.value) << c.text;
}

// An explicitly named file is read and its name comes back as fileName. A file with only good
// lines leaves the log empty.
TEST_F(ParamFileDir, ReadsTheFileNamedOnTheCommandLineAndReturnsItsName) {
    const std::string name = write("mine.txt", "bishopPair = 40\n");
    const LoadedEvalParams r = loadEvalParams(defaultMConfig(), "0.61", name);
    EXPECT_EQ(r.fileName, name);
    EXPECT_EQ(r.state.paramValues[1], 40);
    EXPECT_TRUE(r.log.empty());
}

// A named file that exists but sets nothing still counts as read. Its name is returned, while the
// state equals the defaults.
TEST_F(ParamFileDir, AnEmptyNamedFileGivesTheDefaultsAndStillItsName) {
    const std::string name = write("empty.txt", "-- nothing here\n\n");
    const LoadedEvalParams r = loadEvalParams(defaultMConfig(), "0.61", name);
    EXPECT_EQ(r.fileName, name);
    EXPECT_EQ(r.state, defaultEvalState());
}

// A missing explicit file gives no fallback to the configured file, even though that file exists
// and sets bishopPair. The result is a warning, the defaults and an empty fileName.
TEST_F(ParamFileDir, AMissingNamedFileWarnsAndTakesTheDefaultsNotTheConfiguredFile) {
    write("evalParams-0.61.txt", "bishopPair = 40\n");
    const std::string missing = (dir / "missing.txt").string();
    const LoadedEvalParams r = loadEvalParams(*configFor("evalParams"), "0.61", missing);
    EXPECT_EQ(r.fileName, "");
    EXPECT_EQ(r.state, defaultEvalState());
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_EQ(r.log[0], (ParamLogLine{"Warn", "Parameter file " + missing +
                                                  " does not exist; default evaluation parameters used"}));
}

// The tab and carriage return in the path are shown as "?", the same replacement readEvalParams
// uses.
TEST_F(ParamFileDir, AMissingNamedFileIsShownWithoutItsControlCharacters) {
    const std::string missing = (dir / "a\tb\r.txt").string();
    const LoadedEvalParams r = loadEvalParams(defaultMConfig(), "0.61", missing);
    ASSERT_EQ(r.log.size(), 1u);
    EXPECT_EQ(r.log[0].text, "Parameter file " + (dir / "a?b?.txt").string() +
                                 " does not exist; default evaluation parameters used");
}

// With no explicit name, the configured evalParams-0.61.txt is read without a log line, and its
// name is not returned. kingSafe = 7 shows up as weight 7.
TEST_F(ParamFileDir, ReadsTheConfiguredFileSilentlyWithoutReturningItsName) {
    write("evalParams-0.61.txt", "kingSafe = 7\n");
    const LoadedEvalParams r = loadEvalParams(*configFor("evalParams"), "0.61", std::nullopt);
    EXPECT_EQ(r.fileName, "");
    EXPECT_EQ(r.state.paramWeights[5], 7);
    EXPECT_TRUE(r.log.empty());
}

// A configured file that does not exist gives the defaults with no warning, unlike a missing
// explicit name.
TEST_F(ParamFileDir, AMissingConfiguredFileOrSettingStaysSilent) {
    const LoadedEvalParams missing = loadEvalParams(*configFor("evalParams"), "0.61", std::nullopt);
    EXPECT_EQ(missing.state, defaultEvalState());
    EXPECT_TRUE(missing.log.empty());

    // A configuration built from two empty lists stands for the case without an evalParamsFile
    // setting.
    const MConfig noSetting({}, {});
    const LoadedEvalParams none = loadEvalParams(noSetting, "0.61", std::nullopt);
    EXPECT_EQ(none.fileName, "");
    EXPECT_EQ(none.state, defaultEvalState());
    EXPECT_TRUE(none.log.empty());
}

// Only regular files of at most maxParamFileSize bytes are read. big.txt holds the 16-byte line
// "bishopPair = 40\n" plus maxParamFileSize newlines, so it is over the limit. limit.txt has
// maxParamFileSize - 16 newlines, which makes it exactly maxParamFileSize bytes, and it is still
// read.
TEST_F(ParamFileDir, RefusesDirectoriesFifosAndLargeFiles) {
    fs::create_directory(dir / "adir");
    const std::string fifo = (dir / "fifo").string();
    // ASSERT stops the test if the FIFO can't be made, since the cases below depend on it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = write("big.txt", "bishopPair = 40\n" + std::string(maxParamFileSize, '\n'));
    const std::string limit = write("limit.txt", "bishopPair = 40\n" + std::string(maxParamFileSize - 16, '\n'));
    struct Case {
        std::string name;
        std::string why;
    };
    const std::vector<Case> cases{
        {(dir / "adir").string(), "is a directory"},
        {fifo, "is not a regular file"},
        {big, "is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        const LoadedEvalParams r = loadEvalParams(defaultMConfig(), "0.61", c.name);
        EXPECT_EQ(r.fileName, "") << c.name;
        EXPECT_EQ(r.state, defaultEvalState()) << c.name;
        ASSERT_EQ(r.log.size(), 1u) << c.name;
        EXPECT_EQ(r.log[0].text, "Parameter file " + c.name + " " + c.why + "; default evaluation parameters used");
    }
    EXPECT_EQ(loadEvalParams(defaultMConfig(), "0.61", limit).state.paramValues[1], 40);

    // Under the configured name a FIFO is reported too, a directory is not (it is no file).
    fs::create_directory(dir / "evalParams-0.61.txt");
    // A directory under the configured name is handled like a missing configured file: no warning.
    EXPECT_TRUE(loadEvalParams(*configFor("evalParams"), "0.61", std::nullopt).log.empty());
    ASSERT_EQ(::mkfifo((dir / "other-0.61.txt").c_str(), 0600), 0);
    EXPECT_EQ(loadEvalParams(*configFor("other"), "0.61", std::nullopt).log.size(), 1u);
}

// Good lines around bad ones still apply, and each warning carries the full path and the true line
// number. paramValues[5] keeps 1 because the kingSafe line was skipped.
TEST_F(ParamFileDir, WarningsOfAReadFileComeBackWithTheState) {
    const std::string name = write("mixed.txt", "bishopPair = 40\nnoSuch = 1\nkingSafe = x\n");
    const LoadedEvalParams r = loadEvalParams(defaultMConfig(), "0.61", name);
    EXPECT_EQ(r.state.paramValues[1], 40);
    EXPECT_EQ(r.state.paramValues[5], 1);
    ASSERT_EQ(r.log.size(), 2u);
    EXPECT_EQ(r.log[0].text, "Parameter file " + name + ", line 2: unknown parameter name \"noSuch\"; line skipped");
    EXPECT_EQ(r.log[1].text,
              "Parameter file " + name + ", line 3: value \"x\" of kingSafe is not a number; line skipped");
}

}  // namespace
