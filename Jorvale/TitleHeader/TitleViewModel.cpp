/*
 * Stores one header's values. Copies of a model share the same title holder, so a title written
 * through one is seen through the others.
 */
#include "Jorvale/TitleHeader/TitleViewModel.h"

namespace jorvale {

// Wraps the text in a new holder and delegates; later changes go through cardTitle().
TitleViewModel::TitleViewModel(std::string name, std::optional<std::string> title, platform::ui::Color backgroundColor,
                               std::optional<platform::ui::Color> foregroundColor)
    : TitleViewModel(std::move(name), std::make_shared<CardTitle>(std::move(title)), backgroundColor, foregroundColor) {
}

TitleViewModel::TitleViewModel(std::string name, std::shared_ptr<CardTitle> cardTitle,
                               platform::ui::Color backgroundColor, std::optional<platform::ui::Color> foregroundColor)
    : name_(std::move(name)),
      backgroundColor_(backgroundColor),
      foregroundColor_(foregroundColor),
      cardTitle_(std::move(cardTitle)) {}

}  // namespace jorvale
