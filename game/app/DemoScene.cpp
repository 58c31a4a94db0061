// SPDX-License-Identifier: MIT
#include "game/app/DemoScene.h"

#include <string>

#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/text/Text.h"

using namespace mk;

// Builds a small scene from stock nodes, and the application object that runs it. init() places
// the nodes by fractions of the visible size and keeps pointers to the label and the white layer,
// which the button and key callbacks change later. The application sets the design size and search
// paths before it creates the scene, because init() depends on both.
DemoScene* DemoScene::create() {
    return createNode<DemoScene>();
}

bool DemoScene::init() {
    if (!Scene::init())
        return false;
    Size visible = Director::getInstance()->getVisibleSize();
    float midX = visible.width / 2;

    if (auto* bg = Sprite::create("Title_Image_Bg.png")) {
        bg->setName("background");
        bg->setPosition(midX, visible.height / 2);
        addChild(bg, -1);
    } else {
        auto* plain = LayerColor::create({30, 8, 16, 255});
        plain->setName("background");
        addChild(plain, -1);
    }

    if (auto* logo = Sprite::create("Image_Logo.png")) {
        logo->setName("logo");
        logo->setScale(0.5f);
        logo->setPosition(midX, visible.height * 0.72f);
        addChild(logo);
    }

    caption_ = Label::createWithTTF(text::tr("demo.caption"), "default.ttf", 32, Size(),
                                    TextHAlignment::Center);
    caption_->setName("caption");
    caption_->setPosition(midX, visible.height * 0.45f);
    caption_->setTextColor({150, 20, 40, 255});
    addChild(caption_, 1);

    // Starts fully transparent, and its order of 5 puts it above the button at 2 and the caption
    // at 1, so a tap whitens everything.
    flash_ = LayerColor::create({255, 255, 255, 255});
    flash_->setName("flash");
    flash_->setOpacity(0);
    addChild(flash_, 5);

    Button* button = Button::create("Btn_Menu_Start.png");
    if (!button) {
        button = Button::create();
        button->setTitleText(text::tr("demo.start"));
        button->setTitleFontSize(40);
        // The scale of 0.5 below applies to this fallback too, so 360 by 96 shows as 180 by 48
        // points.
        button->setContentSize({360, 96});
    }
    button->setName("demoButton");
    button->setScale(0.5f);
    button->setPressedActionEnabled(true);
    button->setPosition({midX, visible.height * 0.25f});
    button->addClickEventListener([this](Ref*) { onButton(); });
    addChild(button, 2);

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key, Event*) {
        if (key == KeyCode::Back)
            caption_->setString(text::tr("demo.back"));
    };
    // Tied to this scene because the callback holds a raw pointer to it.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void DemoScene::onButton() {
    ++taps_;
    caption_->setString(text::tr("demo.freeze", {std::to_string(taps_)}));
    // A second tap within the half second would otherwise leave two fades changing the same
    // opacity; stopping the first lets each tap start again from 200.
    flash_->stopAllActions();
    flash_->setOpacity(200);
    flash_->runAction(FadeTo::create(0.5f, 0));
}

bool DemoApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    director->setDesignResolution(768, 1024);
    director->setAnimationInterval(1.0 / 45);
    auto& files = FileUtils::getInstance();
    for (const char* path : {"img", "img/Title_Parts", "img/Common_Parts", "fonts"})
        files.addSearchPath(path);
    director->runWithScene(DemoScene::create());
    return true;
}

void DemoApplication::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
}

void DemoApplication::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
}
