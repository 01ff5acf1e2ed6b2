// Helpers of the picture tests: render a tree or a window, decode the PNG and read colours at points.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Render/Renderer.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace platform::render::testing {

inline const ui::Color kRed(1, 0, 0);
inline const ui::Color kGreen(0, 1, 0);
inline const ui::Color kBlue(0, 0, 1);
inline const ui::Color kWhite(1, 1, 1);

// A colour expected at a point.
struct Sample {
    double x, y;
    ui::Color color;
};

// A decoded picture read in points (2 pixels a point unless rendered otherwise).
class Picture {
public:
    Picture(const foundation::Data& png, double scale = 2) : scale_(scale) {
        auto image = ui::ImageCodec::decode(png);
        if (image) bitmap_ = image->pixels();
    }
    bool valid() const { return bitmap_ != nullptr; }
    int width() const { return bitmap_->width; }
    int height() const { return bitmap_->height; }
    // The colour of the pixel under the point (x, y), unpremultiplied.
    ui::Color at(double x, double y) const { return pixel(int(x * scale_), int(y * scale_)); }
    ui::Color pixel(int x, int y) const {
        const uint32_t argb = bitmap_->pixel(x, y);
        const double a = double(argb >> 24) / 255;
        const auto channel = [&](int shift) { return a > 0 ? double((argb >> shift) & 0xff) / 255 / a : 0.0; };
        return ui::Color(channel(16), channel(8), channel(0), a);
    }
    // Whether the point's pixel is far from white (ink or a fill).
    bool inked(double x, double y) const {
        const ui::Color c = at(x, y);
        return c.red() + c.green() + c.blue() < 2.7;
    }

    // Whether a pixel within `rect` (points) is far from white.
    bool inkedWithin(ui::Rect rect) const {
        for (int y = int(rect.minY() * scale_); y < int(rect.maxY() * scale_) && y < height(); ++y) {
            for (int x = int(rect.minX() * scale_); x < int(rect.maxX() * scale_) && x < width(); ++x) {
                if (inked(x / scale_, y / scale_)) return true;
            }
        }
        return false;
    }

    // Whether a pixel within `rect` (points) has `color`, within a small tolerance.
    bool contains(ui::Rect rect, const ui::Color& color) const {
        for (int y = int(rect.minY() * scale_); y < int(rect.maxY() * scale_) && y < height(); ++y) {
            for (int x = int(rect.minX() * scale_); x < int(rect.maxX() * scale_) && x < width(); ++x) {
                const ui::Color c = pixel(x, y);
                if (std::abs(c.red() - color.red()) < 0.02 && std::abs(c.green() - color.green()) < 0.02 &&
                    std::abs(c.blue() - color.blue()) < 0.02) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    double scale_;
    std::shared_ptr<const ui::Bitmap> bitmap_;
};

inline ::testing::AssertionResult near(const ui::Color& actual, const ui::Color& expected, double tolerance = 0.03) {
    const bool close = std::abs(actual.red() - expected.red()) <= tolerance &&
                       std::abs(actual.green() - expected.green()) <= tolerance &&
                       std::abs(actual.blue() - expected.blue()) <= tolerance &&
                       std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    if (close) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.hexString() << " is not " << expected.hexString();
}

// The tree rendered by a host at `size`.
inline Picture picture(declarative::Element root, ui::Size size) {
    declarative::Host host(std::move(root));
    host.render();
    auto png = renderPNG(host, size);
    EXPECT_TRUE(png.isSuccess()) << (png.isFailure() ? png.error()->description() : "");
    return png.isSuccess() ? Picture(png.value()) : Picture({});
}

}  // namespace platform::render::testing
