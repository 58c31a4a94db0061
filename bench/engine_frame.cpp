// SPDX-License-Identifier: MIT
// The engine's own cost per frame: timers, actions and drawing of a busy scene, which a
// 1/45 s frame has to carry on top of the game.
#include <benchmark/benchmark.h>

#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Harness.h"

using namespace mk;

namespace {

// Counts quads and does nothing else, so the figure is the scene graph's alone.
class CountingRenderer : public Renderer {
public:
    // Reset here, so after a step the count is that of one frame.
    void beginFrame(Size, Color4B) override { quads = 0; }
    void drawQuad(const Texture*, const Rect&, const Rect&, const AffineTransform&,
                  Color4B) override {
        ++quads;
    }
    void endFrame() override {}
    Image readPixels() override { return {}; }
    void beginOffscreen(Size, Color4B) override {}
    Image endOffscreen() override { return {}; }
    int quads = 0;
};

// Builds a fixed tree, gives some sprites endless actions and others fast timers, then times whole
// harness steps. Setup stays outside the timed loop.
void BM_FrameStep(benchmark::State& state) {
    Harness h;
    CountingRenderer renderer;
    h.setRenderer(&renderer);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // 10 panels of 10 rows of 9 sprites: 1,011 nodes with the rows, panels and scene.
    std::vector<Node*> leaves;
    for (int p = 0; p < 10; ++p) {
        Node* panel = Node::create();
        panel->setCascadeOpacityEnabled(true);
        scene->addChild(panel, p);
        for (int r = 0; r < 10; ++r) {
            Node* row = Node::create();
            row->setPosition(0, static_cast<float>(r * 90));
            // Z orders repeat (0, 1, 2, 0, ...), so the order of adding differs from the order of
            // drawing.
            panel->addChild(row, r % 3);
            for (int s = 0; s < 9; ++s) {
                Sprite* sprite = Sprite::create();
                // The sprite has no picture; the rectangle gives it a size to draw.
                sprite->setTextureRect(Rect(0, 0, 40, 40));
                sprite->setPosition(static_cast<float>(s * 60), 0);
                row->addChild(sprite, s % 4);
                leaves.push_back(sprite);
            }
        }
    }
    int actions = 0;
    // Every fourth sprite, up to 200: the cap is reached at index 796, before the 900 sprites run
    // out.
    for (std::size_t i = 0; i < leaves.size() && actions < 200; i += 4, ++actions) {
        // The moves cancel and the last fade restores 255, so a 1.6 s cycle ends where it began
        // and sprites do not drift during long runs.
        auto* seq = Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), FadeTo::create(0.3f, 100),
                                     MoveBy::create(0.5f, Vec2(-10, 0)), FadeTo::create(0.3f, 255));
        leaves[i]->runAction(RepeatForever::create(seq));
    }
    // Captured by reference in the timers, so no step may run once it is out of scope.
    int fired = 0;
    // Sprites 1, 8, 15 up to 134; some of them, such as 8, also run an action. The 0.01 s interval
    // is shorter than a 1/45 s frame, so a timer can be due more than once per step.
    for (int t = 0; t < 20; ++t)
        leaves[static_cast<std::size_t>(t) * 7 + 1]->schedule([&](float) { ++fired; }, 0.01f,
                                                              "timer");
    for (auto _ : state) {
        h.step();
        benchmark::DoNotOptimize(renderer.quads);
    }
    // 900 sprites, 110 panels and rows, and the scene.
    state.counters["nodes"] = static_cast<double>(leaves.size() + 110 + 1);
    state.counters["quads"] = renderer.quads;
    // The total is divided by the number of iterations, which gives calls per frame.
    state.counters["timer_calls_per_frame"] =
        benchmark::Counter(fired, benchmark::Counter::kAvgIterations);
    // The renderer is destroyed before the harness, being declared after it, so it is detached
    // first.
    h.setRenderer(nullptr);
}

}  // namespace

BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);
