#pragma once

// Software 2D drawing: a graphics context (TGraphics) with a 32-bit back buffer, drawable
// images, render images and FreeType image fonts. No GUI toolkit here: the window layer
// installs a presenter that receives each finished frame.
//
// Pixels of the back buffer, of images and of the presented frame are 32-bit cells holding
// 0xAARRGGBB as native integers (format PF_BGRA8888 on little-endian machines; a GUI can
// wrap the rows without conversion as a 32-bit RGB image). Pictures handed out
// (GrabPixmap) are PF_RGBA8888 like every other picture of the program.
//
// Drawing state (colour, alpha, blend, scale, font, clear colour) belongs to the graphics
// context and persists across frames and across render targets. The program's drawing
// code calls the free functions below, which act on the current context (SetGraphics);
// tests make their own TGraphics and call its methods.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/pixmap.h"

// Blend modes. Only alpha blending is used; every other value blends like it.
constexpr int ALPHABLEND = 3;
// Image font style: smoothed (anti-aliased) glyphs, the only style; fonts are always smoothed.
constexpr int SMOOTHFONT = 4;

// A drawable image, or a render image that drawing can be redirected into. The pixels are
// a PF_BGRA8888 picture (0xAARRGGBB cells), not premultiplied.
class TImage {
 public:
  int Width() const { return pixels_ ? pixels_->width : 0; }
  int Height() const { return pixels_ ? pixels_->height : 0; }
  // The image's own pixels (0xAARRGGBB cells). Taking them for writing counts as a change.
  TPixmap& Pixels() {
    ++version_;
    opaque_ = false;
    return *pixels_;
  }
  const TPixmap& Pixels() const { return *pixels_; }
  // True when every pixel is known to be fully opaque (allows plain copies).
  bool Opaque() const { return opaque_; }

 private:
  friend class TGraphics;
  friend std::shared_ptr<TImage> MakeImage(PixmapPtr, bool);
  PixmapPtr pixels_;
  bool opaque_ = false;
  uint64_t version_ = 0;  // counts changes, so a scaled copy knows when it is stale
  // The image as last drawn scaled: the same scale and sub-pixel phase draw by copying it.
  struct Scaled {
    PixmapPtr pixels;
    double sx = 0, sy = 0, fx = 0, fy = 0;
    uint64_t version = 0;
    int x0 = 0, y0 = 0;  // its top left pixel relative to the drawing position's pixel
    bool opaque = false;
  } scaled_;
};
using ImagePtr = std::shared_ptr<TImage>;

// A TrueType font rendered by FreeType at one pixel size. Glyphs are rendered on first use
// and cached, also at the sizes that a drawing scale asks for.
class TImageFont {
 public:
  ~TImageFont();
  TImageFont(const TImageFont&) = delete;
  TImageFont& operator=(const TImageFont&) = delete;

  int Size() const { return size_; }
  // Pixels from the top of a text line to the baseline, and the line's full height.
  int Ascent() const { return ascent_; }
  int Height() const { return height_; }
  // Advance of a UTF-8 text in pixels at the font's own size.
  int TextWidth(const std::string& text);

  struct Glyph {
    std::vector<uint8_t> coverage;  // rows x width, 0..255
    int width = 0, rows = 0;
    int left = 0, top = 0;  // bitmap origin relative to the pen on the baseline
    int advance = 0;        // 26.6 fixed point at the size it was rendered for
  };
  // The glyph of a code point rendered at pixel size (pw, ph). The reference lasts until
  // the next call.
  const Glyph& GlyphAt(char32_t codepoint, int pw, int ph);

 private:
  friend std::shared_ptr<TImageFont> LoadImageFontFromMemory(std::vector<uint8_t>, int, int);
  TImageFont() = default;
  std::vector<uint8_t> bytes_;  // the face reads from here while it lives
  void* face_ = nullptr;        // FT_Face
  int size_ = 0, style_ = SMOOTHFONT, ascent_ = 0, height_ = 0;
  int facePw_ = 0, facePh_ = 0;  // pixel size the face is currently set to
  std::unordered_map<uint64_t, Glyph> glyphs_;
};
using ImageFontPtr = std::shared_ptr<TImageFont>;

// Receives each flipped frame. Rows [firstRow, endRow) of the frame are valid (the visible
// rows); the frame stays unchanged until the next Flip, so a window may paint from it at any
// time in between.
using TPresenter = std::function<void(const TPixmap& frame, int firstRow, int endRow)>;

// A graphics context: the canvas's back buffer plus the drawing state.
//
// Drawing on the canvas is recorded and rasterised when the frame is flipped (or when the back
// buffer is read). A frame that begins with Cls and repeats, command for command and with the
// same state, pictures and visible rows, the frame shown last is neither rasterised nor
// presented again: what is on screen is that frame already. Images count as the same while
// they are the same object at the same version (drawing into a render image or writing its
// Pixels() makes a new version), pictures drawn with DrawPixmap while they are the same object
// (a picture whose pixels are changed in place must be drawn anew as another picture, which is
// how the program replaces every picture it shows). Drawing into a render image is immediate.
class TGraphics {
 public:
  TGraphics(int width, int height);
  TGraphics(const TGraphics&) = delete;
  TGraphics& operator=(const TGraphics&) = delete;
  TGraphics(TGraphics&&) = default;
  TGraphics& operator=(TGraphics&&) = default;

  // Canvas size; a new size clears both buffers to the clear colour and makes every row
  // visible, the same size keeps everything.
  void Resize(int width, int height);
  int Width() const { return back_->width; }
  int Height() const { return back_->height; }

  // Only canvas rows in [top, bottom) are rasterised and presented; drawing elsewhere on
  // the canvas is skipped. The window layer sets it to the rows its panel shows. Render
  // images are always drawn whole.
  void SetVisibleRows(int top, int bottom);
  int VisibleTop() const { return visTop_; }
  int VisibleBottom() const { return visBottom_; }

  void SetPresenter(TPresenter presenter) { presenter_ = std::move(presenter); }
  // Copies the visible rows of the back buffer to the front frame and hands it to the
  // presenter. Drawing that is not flipped is never shown. A frame identical to the one shown
  // last is left as it is (see above).
  void Flip(int sync = -1);
  // The back buffer with everything drawn so far.
  const TPixmap& BackBuffer() const;
  const TPixmap& FrontBuffer() const { return *front_; }
  // How many frames were rasterised and handed to the presenter so far.
  uint64_t PresentedFrames() const { return presented_; }

  // The current target: the canvas, or a render image.
  void SetRenderImage(const ImagePtr& image);  // nullptr: back to the canvas
  const ImagePtr& RenderImage() const { return render_; }
  int TargetWidth() const;
  int TargetHeight() const;

  // State.
  void SetViewport(int x, int y, int width, int height);  // of the current target
  void SetClsColor(int r, int g, int b);
  void SetBlend(int mode) { blend_ = mode; }
  void SetColor(int r, int g, int b);
  void SetAlpha(double alpha);
  void SetScale(double sx, double sy);
  void SetImageFont(const ImageFontPtr& font) { font_ = font; }
  const ImageFontPtr& ImageFont() const { return font_; }
  double Alpha() const { return alpha_; }
  double ScaleX() const { return scaleX_; }
  double ScaleY() const { return scaleY_; }

  // Drawing on the current target, clipped to its viewport.
  void Cls();  // the whole target (on the canvas: its visible rows) in the clear colour
  // Filled rectangle; covers the pixels whose centres lie inside. A negative width or
  // height extends to the left or upwards. Scaled about (x, y).
  void DrawRect(double x, double y, double width, double height);
  // One-pixel line; the pixel at (x2, y2) is drawn only when lastPixel is not 0.
  void DrawLine(double x1, double y1, double x2, double y2, int lastPixel = 1);
  // The image with its top left corner at (x, y), scaled about it, tinted by the colour and
  // faded by the alpha; reductions average the covered pixels, enlargements interpolate.
  // The current render image is not drawn into itself.
  void DrawImage(const ImagePtr& image, double x, double y, int frame = 0);
  // The picture's pixels unscaled and untinted at (x, y): 32-bit pictures blend with their
  // own alpha, 24-bit and 8-bit ones are opaque. Drawn from a reference, it is drawn at once
  // and the frame is always presented.
  void DrawPixmap(const PixmapPtr& pixmap, int x, int y);
  void DrawPixmap(const TPixmap& pixmap, int x, int y);
  // A UTF-8 text in the current image font, top left corner of its line at (x, y), scaled
  // about it and tinted. Nothing is drawn without a font.
  void DrawText(const std::string& text, double x, double y);
  // Width in pixels at the font's own size (the drawing scale does not apply); 0 without font.
  int TextWidth(const std::string& text) const;

  // A new PF_RGBA8888 picture of that area of the current target, cut to the target;
  // nullptr when nothing of the area lies on it.
  PixmapPtr GrabPixmap(int x, int y, int width, int height);

 private:
  // The drawing state a canvas command is rasterised with.
  struct State {
    uint32_t color = 0, clsColor = 0;
    int alpha255 = 0, blend = 0;
    double alpha = 0, scaleX = 0, scaleY = 0;
    int vpX = 0, vpY = 0, vpW = 0, vpH = 0, visTop = 0, visBottom = 0;
    ImageFontPtr font;
    bool operator==(const State&) const = default;
  };
  enum class Op { Cls, Rect, Line, Image, Pixmap, Text };
  // One recorded canvas command. The strong references keep its pictures until it is
  // rasterised; the weak ones name them for the comparison with the next frame.
  struct Command {
    explicit Command(Op o) : op(o) {}
    Op op;
    State state{};
    double a = 0, b = 0, c = 0, d = 0;
    int flag = 0;
    std::string text;
    ImagePtr image;
    PixmapPtr pixmap;
    std::weak_ptr<TImage> imageId;
    std::weak_ptr<TPixmap> pixmapId;
    uint64_t version = 0;
    bool Same(const Command& o) const;
  };
  State Capture() const;
  void Apply(const State& s);
  void Record(Command c);
  // Rasterises the recorded commands (or these) into the back buffer.
  void Rasterise();
  void Rasterise(std::vector<Command>& commands);
  void Run(const Command& c);
  void DoCls();
  void DoRect(double x, double y, double width, double height);
  void DoLine(double x1, double y1, double x2, double y2, int lastPixel);
  void DoImage(const ImagePtr& image, double x, double y);
  void DoPixmap(const TPixmap& pixmap, int x, int y);
  void DoText(const std::string& text, double x, double y);

  struct Clip {
    int x0, y0, x1, y1;  // half-open
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
  };
  TPixmap& Target();
  Clip ClipRect() const;
  void FillSpan(uint32_t* row, int n) const;
  void DrawGlyphs(const std::string& text, double x, double y);
  void Blit(const TPixmap& src, bool opaque, int ox, int oy);
  void DrawImageScaled(TImage& image, double x, double y);

  PixmapPtr back_, front_;
  ImagePtr render_;
  TPresenter presenter_;
  int visTop_ = 0, visBottom_ = 0;
  int vpX_ = 0, vpY_ = 0, vpW_ = 0, vpH_ = 0;
  uint32_t clsColor_ = 0xFF000000u;
  uint32_t color_ = 0xFFFFFFFFu;  // 0xFFRRGGBB
  int blend_ = ALPHABLEND;
  double alpha_ = 1.0;
  int alpha255_ = 255;
  double scaleX_ = 1.0, scaleY_ = 1.0;
  ImageFontPtr font_;

  std::vector<Command> recorded_;  // canvas commands not yet rasterised
  std::vector<Command> shown_;     // the commands of the frame shown last
  bool shownValid_ = false;        // shown_ describes the front frame (from its Cls)
  bool backShown_ = false;         // the back buffer's visible rows hold the frame shown
  int shownTop_ = 0, shownBottom_ = 0;
  uint64_t presented_ = 0;
};
using GraphicsPtr = std::shared_ptr<TGraphics>;

// Images and fonts.
ImagePtr MakeImage(PixmapPtr argb, bool opaque);
// A drawable image from a picture of any format (copied), or from a picture file or URL.
// flags: -1 for the defaults (images are always drawn smoothed). nullptr on failure.
ImagePtr LoadImage(const TPixmap& pixmap, int flags = -1);
ImagePtr LoadImage(const PixmapPtr& pixmap, int flags = -1);
ImagePtr LoadImage(const std::string& url, int flags = -1);
// An empty (transparent) image of that size that drawing can be redirected into.
ImagePtr CreateRenderImage(int width, int height, int flags = -1);
// A font from a TrueType file or URL, or from its bytes, at size pixels; nullptr when the
// data is no font or the size is not positive.
ImageFontPtr LoadImageFont(const std::string& url, int size, int style = SMOOTHFONT);
ImageFontPtr LoadImageFontFromMemory(std::vector<uint8_t> bytes, int size, int style = SMOOTHFONT);

// The current graphics context. Until one is set, a context of size 0 x 0 stands in, so
// render images can be drawn without a canvas.
void SetGraphics(const GraphicsPtr& graphics);
TGraphics& CurrentGraphics();

// The drawing operations on the current context.
void Flip(int sync = -1);
void SetViewport(int x, int y, int width, int height);
void SetClsColor(int r, int g, int b);
void Cls();
void SetBlend(int mode);
void SetColor(int r, int g, int b);
void SetAlpha(double alpha);
void SetScale(double sx, double sy);
void DrawRect(double x, double y, double width, double height);
void DrawLine(double x1, double y1, double x2, double y2, int lastPixel = 1);
void DrawImage(const ImagePtr& image, double x, double y, int frame = 0);
void DrawPixmap(const PixmapPtr& pixmap, int x, int y);
void DrawText(const std::string& text, double x, double y);
int TextWidth(const std::string& text);
void SetImageFont(const ImageFontPtr& font);
void SetRenderImage(const ImagePtr& image);
PixmapPtr GrabPixmap(int x, int y, int width, int height);
