/*
 * Walks the engine's result word by word and builds blocks, lines and words from it. readPage
 * takes the page's full text from the engine directly and passes the iterator to readBlocks, where
 * Walk opens a block or line when its first non-empty word arrives. Languages travel upwards, from
 * word to line during the walk and from line to block in finishBlock, which has to wait until the
 * lines are complete.
 */
#include "Platform/TextRecognition/Internal/PageReader.h"

#include "Platform/TextRecognition/TextRecognizerOptions.h"

#include <tesseract/baseapi.h>
#include <tesseract/publictypes.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>

namespace platform::textrecognition::internal {

namespace {

using tesseract::PageIteratorLevel;
using tesseract::ResultIterator;

std::string withoutTrailingLineFeeds(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The engine's text of the item at `level`, without trailing line feeds.
std::string textAt(const ResultIterator& iterator, PageIteratorLevel level) {
    // The engine returns an array that the caller must delete[], or null, which becomes empty
    // text.
    std::unique_ptr<char[]> text(iterator.GetUTF8Text(level));
    return withoutTrailingLineFeeds(text ? std::string(text.get()) : std::string());
}

struct Geometry {
    ui::Rect frame;
    std::vector<ui::Point> cornerPoints;
};

// The corners run clockwise from the top left. Edges 10, 20, 110, 50 give the origin (10, 20), the
// size 100 by 30 and the corners (10, 20), (110, 20), (110, 50), (10, 50).
Geometry geometryAt(const ResultIterator& iterator, PageIteratorLevel level) {
    int left = 0, top = 0, right = 0, bottom = 0;
    iterator.BoundingBox(level, &left, &top, &right, &bottom);
    ui::Rect frame{{double(left), double(top)}, {double(right - left), double(bottom - top)}};
    return {frame, {{double(left), double(top)}, {double(right), double(top)}, {double(right), double(bottom)},
                    {double(left), double(bottom)}}};
}

RecognizedLanguage wordLanguage(const ResultIterator& iterator) {
    const char* data = iterator.WordRecognitionLanguage();
    // A word without a language name still gets an entry, one with no tag.
    return {data ? languageTag(data) : std::nullopt};
}

// Adds the languages of `from` that `into` does not hold yet, in order.
void mergeLanguages(std::vector<RecognizedLanguage>& into, const std::vector<RecognizedLanguage>& from) {
    for (const auto& language : from) {
        if (std::find(into.begin(), into.end(), language) == into.end()) into.push_back(language);
    }
}

TextElement readWord(const ResultIterator& iterator) {
    auto [frame, corners] = geometryAt(iterator, tesseract::RIL_WORD);
    return {textAt(iterator, tesseract::RIL_WORD), frame, std::move(corners), {wordLanguage(iterator)}};
}

TextLine startLine(const ResultIterator& iterator) {
    auto [frame, corners] = geometryAt(iterator, tesseract::RIL_TEXTLINE);
    return {textAt(iterator, tesseract::RIL_TEXTLINE), frame, std::move(corners), {}, {}};
}

// The text stays empty because finishBlock joins it from the lines.
TextBlock startBlock(const ResultIterator& iterator) {
    auto [frame, corners] = geometryAt(iterator, tesseract::RIL_BLOCK);
    return {"", frame, std::move(corners), {}, {}};
}

void finishBlock(TextBlock& block) {
    for (const auto& line : block.lines) {
        // The break goes before a line once there is text, so "ab" and "cd" give "ab\ncd" with
        // none at the end.
        if (!block.text.empty()) block.text += '\n';
        block.text += line.text;
        mergeLanguages(block.recognizedLanguages, line.recognizedLanguages);
    }
}

// Where the walk over the page's words stands: the kind of the current block and whether a block or a
// line began at a word the walk has not added yet (a beginning may sit on an empty word).
struct Walk {
    std::vector<TextBlock> blocks;
    bool inTextBlock = false;
    bool blockPending = false;
    bool linePending = false;

    void visit(const ResultIterator& iterator) {
        if (iterator.IsAtBeginningOf(tesseract::RIL_BLOCK)) {
            inTextBlock = PTIsTextType(iterator.BlockType());
            // A block's first word also begins a line, and the branch below is skipped for it, so
            // both flags are set here.
            blockPending = linePending = true;
        } else if (iterator.IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            linePending = true;
        }
        // Returning early leaves the flags set. If a block begins on an empty word, the next word
        // with text opens the block and its line; a line with no such word is never added.
        if (!inTextBlock || iterator.Empty(tesseract::RIL_WORD)) return;
        if (blockPending) blocks.push_back(startBlock(iterator));
        // The block has to be added first, as back() must be the block this line belongs to.
        if (blockPending || linePending) blocks.back().lines.push_back(startLine(iterator));
        blockPending = linePending = false;
        auto& line = blocks.back().lines.back();
        line.elements.push_back(readWord(iterator));
        mergeLanguages(line.recognizedLanguages, line.elements.back().recognizedLanguages);
    }
};

std::vector<TextBlock> readBlocks(ResultIterator& iterator) {
    Walk walk;
    iterator.Begin();
    // Begin already stands on the first word, so it is visited before the first Next.
    do {
        walk.visit(iterator);
    } while (iterator.Next(tesseract::RIL_WORD));
    for (auto& block : walk.blocks) finishBlock(block);
    // A member is not moved out by a plain return, so std::move avoids copying the blocks.
    return std::move(walk.blocks);
}

}  // namespace

Text readPage(tesseract::TessBaseAPI& engine) {
    std::unique_ptr<char[]> fullText(engine.GetUTF8Text());
    Text text{withoutTrailingLineFeeds(fullText ? std::string(fullText.get()) : std::string()), {}};
    std::unique_ptr<ResultIterator> iterator(engine.GetIterator());
    // Without an iterator the page keeps its text and has no blocks.
    if (iterator) text.blocks = readBlocks(*iterator);
    return text;
}

}  // namespace platform::textrecognition::internal
