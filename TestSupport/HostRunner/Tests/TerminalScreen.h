// A terminal's screen as far as the runner's lines touch it, for the tests of what a person sees: characters
// written at the cursor, each one column (the bytes of a UTF-8 character after its first take none); a
// character past the last column goes to the start of the next row, as terminals wrap; "\r" goes to the row's
// start, "\n" to the next row, "\033[K" clears from the cursor to the row's end. Other escapes are not read.
// A resize keeps each row's first columns, as a terminal that does not reflow does.
//
// Thread safety: a plain value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace testsupport::testing {

class TerminalScreen {
public:
    explicit TerminalScreen(std::size_t columns) : columns_(columns), rows_(1) {}

    void write(const std::string& bytes) {
        for (std::size_t index = 0; index < bytes.size(); ++index) {
            const char byte = bytes[index];
            if (bytes.compare(index, 3, "\033[K") == 0) {
                auto& row = rows_[row_];
                if (row.size() > column_) row.resize(column_);
                index += 2;
            } else if (byte == '\r') {
                column_ = 0;
            } else if (byte == '\n') {
                nextRow();
            } else if ((static_cast<unsigned char>(byte) & 0xC0) == 0x80 && column_ > 0) {
                rows_[row_][column_ - 1] += byte;
            } else {
                put(std::string(1, byte));
            }
        }
    }

    void resize(std::size_t columns) {
        columns_ = columns;
        for (auto& row : rows_) {
            if (row.size() > columns_) row.resize(columns_);
        }
        column_ = std::min(column_, columns_);
    }

    // The rows that show anything, top to bottom, each as its text.
    std::vector<std::string> shownRows() const {
        std::vector<std::string> shown;
        for (const auto& row : rows_) {
            std::string text;
            for (const auto& cell : row) text += cell;
            if (text.find_first_not_of(' ') != std::string::npos) shown.push_back(text);
        }
        return shown;
    }

private:
    void nextRow() {
        ++row_;
        column_ = 0;
        if (row_ == rows_.size()) rows_.emplace_back();
    }

    void put(const std::string& character) {
        if (column_ == columns_) nextRow();
        auto& row = rows_[row_];
        if (row.size() <= column_) row.resize(column_ + 1, " ");
        row[column_++] = character;
    }

    std::size_t columns_;
    std::vector<std::vector<std::string>> rows_;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
};

}  // namespace testsupport::testing
