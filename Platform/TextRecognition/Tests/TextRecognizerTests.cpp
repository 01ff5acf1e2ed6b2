/*
 * Runs the recogniser on fixture pictures and checks the text, geometry, languages, threads and
 * errors it gives back. The helpers fixture and read throw when a step fails, which ends the test
 * with the reason, while tests that expect an error call the recogniser themselves and examine the
 * result. The pictures are read with the language data installed on the machine, except where a
 * test points TESSDATA_PREFIX at an empty folder for one call.
 */
#include "Platform/TextRecognition/TextRecognitionError.h"
#include "Platform/TextRecognition/TextRecognizer.h"
#include "Platform/UI/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace platform::textrecognition {
namespace {

ui::Image fixture(const std::string& name) {
    // TEXTRECOGNITION_FIXTURES is a macro that the build has to define as the folder of the
    // pictures. A file that cannot be opened gives no bytes, and is not reported separately from
    // one that does not decode.
    std::ifstream file(std::filesystem::path(TEXTRECOGNITION_FIXTURES) / name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    auto image = ui::ImageCodec::decode(bytes.str());
    if (!image) throw std::runtime_error("fixture " + name + " does not decode");
    return *image;
}

// A failure and a success without a value are told apart, so the thrown message says which one
// happened.
Text read(const ui::Image& image, RecognitionScript script = RecognitionScript::latin) {
    auto result = TextRecognizer::textRecognizer({script})->results(image);
    if (result.isFailure()) throw std::runtime_error(result.error()->description());
    if (!result.value()) throw std::runtime_error("no result");
    return *result.value();
}

// Linux lists one entry for each thread of the process in this folder, the calling thread
// included.
std::size_t processThreads() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return std::size_t(std::distance(begin(tasks), end(tasks)));
}

// A frame may touch the right and bottom edges, hence <=, but one without width or height does not
// count as inside.
bool inside(const ui::Rect& frame, const ui::Bitmap& bitmap) {
    return frame.origin.x >= 0 && frame.origin.y >= 0 && frame.size.width > 0 && frame.size.height > 0 &&
           frame.maxX() <= bitmap.width && frame.maxY() <= bitmap.height;
}

void expectCorners(const std::vector<ui::Point>& corners, const ui::Rect& frame) {
    // The ASSERT keeps the indexing below within the vector. It leaves this helper alone, and the
    // calling test goes on.
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[0], (ui::Point{frame.minX(), frame.minY()}));
    EXPECT_EQ(corners[1], (ui::Point{frame.maxX(), frame.minY()}));
    EXPECT_EQ(corners[2], (ui::Point{frame.maxX(), frame.maxY()}));
    EXPECT_EQ(corners[3], (ui::Point{frame.minX(), frame.maxY()}));
}

TEST(TextRecognizerTests, PrintedEnglishGivesWordsWithFramesInsideThePicture) {
    auto image = fixture("printed-english.png");
    auto text = read(image);
    EXPECT_NE(text.text.find("quick brown fox"), std::string::npos) << text.text;
    EXPECT_NE(text.text.find("lazy dog"), std::string::npos) << text.text;
    EXPECT_NE(text.text.back(), '\n');
    ASSERT_FALSE(text.blocks.empty());
    for (const auto& block : text.blocks) {
        EXPECT_TRUE(inside(block.frame, *image.pixels()));
        expectCorners(block.cornerPoints, block.frame);
        EXPECT_EQ(block.recognizedLanguages, std::vector<RecognizedLanguage>{{"en"}});
        // Rebuilds the block's text from its lines, with breaks between them and none at the end,
        // to compare with the text the block carries.
        std::string joined;
        for (const auto& line : block.lines) {
            joined += (joined.empty() ? "" : "\n") + line.text;
            EXPECT_TRUE(inside(line.frame, *image.pixels()));
            expectCorners(line.cornerPoints, line.frame);
            // A line is opened by its first word with text, so one without elements must not
            // occur.
            ASSERT_FALSE(line.elements.empty());
            for (const auto& element : line.elements) {
                EXPECT_TRUE(inside(element.frame, *image.pixels()));
                expectCorners(element.cornerPoints, element.frame);
                EXPECT_EQ(element.recognizedLanguages, std::vector<RecognizedLanguage>{{"en"}});
                EXPECT_EQ(element.text.find('\n'), std::string::npos);
            }
        }
        EXPECT_EQ(block.text, joined);
    }
}

// Both reads use the same picture, so the difference can come from the chosen script alone.
TEST(TextRecognizerTests, KoreanDataReadsHangulThatLatinDoesNot) {
    auto image = fixture("korean-line.png");
    auto korean = read(image, RecognitionScript::korean);
    auto latin = read(image, RecognitionScript::latin);
    EXPECT_NE(korean.text.find("한국어"), std::string::npos) << korean.text;
    EXPECT_EQ(latin.text.find("한국어"), std::string::npos) << latin.text;
    ASSERT_FALSE(korean.blocks.empty());
    EXPECT_EQ(korean.blocks[0].recognizedLanguages, std::vector<RecognizedLanguage>{{"ko"}});
}

// Engine threads would outlive the recognition in the engine's pool of the thread that ran it; a fresh
// thread shows them whatever earlier tests read.
TEST(TextRecognizerTests, RecognitionRunsOnTheCallingThreadAlone) {
    // Decoded before the thread starts, so that the counts enclose the recognition and nothing
    // else.
    const auto image = fixture("printed-english.png");
    std::size_t before = 0, after = 0;
    std::thread([&] {
        // Both counts are taken inside the new thread and so include it.
        before = processThreads();
        read(image);
        after = processThreads();
    }).join();
    // Fewer is accepted, because a thread left from earlier work may end in between; one more
    // means that the recognition left a thread behind.
    EXPECT_LE(after, before);
}

TEST(TextRecognizerTests, BlankPageGivesEmptyTextAndNoBlocks) {
    auto text = read(fixture("blank-page.png"));
    EXPECT_EQ(text.text, "");
    EXPECT_TRUE(text.blocks.empty());
}

TEST(TextRecognizerTests, ImageWithoutPixelsIsAnError) {
    auto result = TextRecognizer::textRecognizer()->results(ui::Image());
    ASSERT_TRUE(result.isFailure());
    // The result holds its error as a more general type, and the cast gives null for an error of
    // another kind, which the next line catches before kind() is read.
    auto error = std::dynamic_pointer_cast<const TextRecognitionError>(result.error());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), TextRecognitionError::Kind::noBitmap);
}

TEST(TextRecognizerTests, MissingLanguageDataIsAnError) {
    auto empty = std::filesystem::temp_directory_path() / "textrecognition-no-data";
    std::filesystem::create_directories(empty);
    // The variable applies to the whole process, so it is set just around the one recognition.
    setenv("TESSDATA_PREFIX", empty.c_str(), 1);
    auto result = TextRecognizer::textRecognizer({RecognitionScript::korean})->results(fixture("korean-line.png"));
    // Cleared before the ASSERT, which could leave the test early and pass the empty folder on to
    // later tests.
    unsetenv("TESSDATA_PREFIX");
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error()->description(), "The text recognition data \"kor\" is not installed.");
}

TEST(TextRecognizerTests, ProcessAnswersOnceOnTheRecognitionQueue) {
    std::promise<std::pair<bool, std::string>> answered;
    int calls = 0;
    TextRecognizer::textRecognizer()->process(fixture("printed-english.png"), [&](auto result) {
        // Counted before set_value, which makes the count visible to the test's thread once get()
        // returns. A second set_value on the same promise would throw.
        ++calls;
        answered.set_value({result.isSuccess(), result.isSuccess() ? (*result.value()).text : ""});
    });
    // get() waits for the answer, which keeps the locals that the callback refers to alive until
    // it has used them.
    auto [success, text] = answered.get_future().get();
    EXPECT_TRUE(success);
    EXPECT_NE(text.find("fox"), std::string::npos);
    EXPECT_EQ(calls, 1);
}

// Goes through the mapping in both steps: from the script to the name of its data, then from that
// name to the tag. For Chinese this is "chi_sim" and then "zh".
TEST(TextRecognizerTests, LanguageDataAndTagsOfEveryScript) {
    const std::vector<std::tuple<RecognitionScript, std::string, std::string>> cases = {
        {RecognitionScript::latin, "eng", "en"},       {RecognitionScript::chinese, "chi_sim", "zh"},
        {RecognitionScript::devanagari, "hin", "hi"},  {RecognitionScript::japanese, "jpn", "ja"},
        {RecognitionScript::korean, "kor", "ko"},
    };
    for (const auto& [script, data, tag] : cases) {
        EXPECT_EQ(languageData(script), data);
        EXPECT_EQ(languageTag(data), tag);
    }
    // "osd" is the engine's data for orientation and script detection. It is no language, so it
    // has no tag.
    EXPECT_EQ(languageTag("osd"), std::nullopt);
}

}  // namespace
}  // namespace platform::textrecognition
