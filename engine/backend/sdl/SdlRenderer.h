// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/QuadRecord.h"
#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace mk::sdl {

// Draws the engine's quads with SDL_RenderGeometry, either into a window (accelerated when
// the machine has it) or into an off-screen software surface for headless runs. Points map to
// pixels by one uniform scale, the fixed-height policy's: the visible height in points fills
// the output's height in pixels.
//
// Pictures that shrink on screen are drawn from box-averaged copies at halved sizes, picked so
// that the GPU's bilinear filter never spans more than about one and a half texels: a single
// bilinear sample over more skips texels, and thin strokes of text vanish. A window without an
// accelerated renderer is drawn by our own SoftwareRenderer at the window's pixel size (which
// averages shrinking pictures exactly) and shown as one streaming texture; SDL's software
// scaler samples too coarsely for text.
//
// Pictures and tints stay in straight alpha and use SDL's ordinary blend mode, which leaves
// premultiplied colour in the target once the target is cleared with a premultiplied colour.
// That makes drawing into a transparent off-screen target compose correctly; pixels read back
// are converted to straight alpha.
class SoftwareRenderer;

class SdlRenderer : public Renderer {
public:
    // Off-screen software rendering into a surface of the given pixel size.
    static std::unique_ptr<SdlRenderer> createSoftware(int pixelWidth, int pixelHeight);
    // Rendering into a window; `accelerated` false forces the software renderer.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, bool accelerated,
                                                        bool vsync);
    ~SdlRenderer() override;

    void beginFrame(Size visibleSize, Color4B clear) override;
    void drawQuad(const Texture* texture, const Rect& srcPixels, const Rect& dest,
                  const AffineTransform& toWorld, Color4B color) override;
    void endFrame() override;
    Image readPixels() override;
    void beginOffscreen(Size sizePoints, Color4B clear) override;
    Image endOffscreen() override;
    // A window drawn by the CPU renderer keeps pictures as that renderer does.
    bool drawKeptPicture(std::uint64_t key, Size sizePoints, Color4B clear,
                         const std::function<void()>& content, const Rect& dest,
                         const AffineTransform& toWorld, Color4B color) override;

    // Resizes the software surface (headless); windows follow their own size.
    void resizeSoftware(int pixelWidth, int pixelHeight);
    // Output size in pixels (the window's drawable size, high-DPI included).
    void outputSize(int& width, int& height) const;
    bool isSoftware() const { return software_; }
    // The GL driver's own name for what draws (GL_RENDERER) when the window draws through GL,
    // else empty. Asked on the thread that made the renderer, whose context is current.
    std::string glRendererName() const;
    // The window lost what it showed (uncovered, restored, resized): the next frame is drawn
    // and presented even if nothing in it changed. A window presents only frames that differ
    // from the last one presented.
    void presentNextFrame();
    int quadsLastFrame() const { return quadsLastFrame_; }

    // Shared with the textures' uploads so that an upload outliving its renderer does not
    // destroy an SDL texture that SDL_DestroyRenderer has already freed.
    struct Life {
        SDL_Renderer* renderer = nullptr;
    };

private:
    SdlRenderer() = default;
    // The upload of `texture` halved `level` times, or as near as its size allows (`level`
    // says which was found).
    SDL_Texture* textureFor(const Texture* texture, int& level);
    void presentSoftwareFrame();
    // False when the window has no surface of the frame's size to write into.
    bool presentToSurface(int width, int height);
    void presentWindowFrame();
    void drawNow(const Texture* texture, const Rect& srcPixels, const Rect& dest,
                 const AffineTransform& toWorld, Color4B color);
    void flush();
    void drawRectQuad(SDL_Texture* t, const Rect& srcPixels, const Rect& dest,
                      const AffineTransform& toWorld, Color4B color);
    Image readTarget(int width, int height, bool opaque);
    void clearTarget(Color4B clear);

    struct Target {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        float scale = 1;
        bool opaque = false;  // cleared to an opaque colour
    };

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // software output, owned
    SDL_Window* window_ = nullptr;
    bool software_ = false;
    bool premultiplied_ = false;  // uploads and tints premultiplied (accelerated renderers)
    int blendMode_ = 1;           // SDL_BLENDMODE_BLEND, or the premultiplied one
    std::shared_ptr<Life> life_;
    float scale_ = 1;  // pixels per point of the current target
    bool frameOpaque_ = true;
    int targetHeight_ = 0;  // pixels, for the y flip
    std::vector<Target> offscreen_;
    std::unique_ptr<SoftwareRenderer> cpu_;  // draws the frames of a window without a GPU
    SDL_Texture* frameTexture_ = nullptr;    // cpu_'s frame on its way to the window
    int frameTextureWidth_ = 0, frameTextureHeight_ = 0;
    bool presentAgain_ = false;
    SDL_Surface* shownSurface_ = nullptr;  // the window surface last presented into
    // A window's frame with a GPU: its quads, drawn at the frame's end unless they equal the
    // frame the window shows. The texture is only dereferenced within its own frame.
    struct WindowQuad : QuadRecord {
        const Texture* texture;
    };
    bool deferring_ = false, shownValid_ = false;
    std::vector<WindowQuad> pending_, shown_;
    Color4B pendingClear_, shownClear_;
    int pendingWidth_ = 0, pendingHeight_ = 0, shownWidth_ = 0, shownHeight_ = 0;
    float frameScale_ = 1;
    int quads_ = 0, quadsLastFrame_ = 0;
    // Consecutive quads of one texture go to SDL in one call.
    struct Vertex {
        float x, y;
        std::uint8_t r, g, b, a;
        float u, v;
    };
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* batchTexture_ = nullptr;
};

}  // namespace mk::sdl
