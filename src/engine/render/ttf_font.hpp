// A font file measured and rasterised with SDL_ttf; one opened face per size, made on first use.
#pragma once
#include <filesystem>
#include <map>
#include <memory>

#include "engine/app/library_guards.hpp"
#include "engine/render/font.hpp"

struct _TTF_Font;

namespace eng {

inline constexpr const char* DEFAULT_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TtfFont final : public Font {
 public:
  // Null when the file cannot be opened as a font.
  static std::shared_ptr<TtfFont> open(const std::filesystem::path& file, std::string name = {});
  ~TtfFont() override;
  TtfFont(const TtfFont&) = delete;
  TtfFont& operator=(const TtfFont&) = delete;

  Vec2 string_size(std::string_view utf8, int size) const override;
  double ascent(int size) const override;
  double height(int size) const override;
  const std::string& name() const override { return name_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  TtfFont(std::filesystem::path file, std::string name) : file_(std::move(file)), name_(std::move(name)) {}
  _TTF_Font* face(int size) const;

  TtfLibrary ttf_;
  std::filesystem::path file_;
  std::string name_;
  mutable std::map<int, _TTF_Font*> faces_;
};

}  // namespace eng
