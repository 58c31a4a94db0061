#include "game/play/GameScene.h"

#include "engine/actions/Action.h"
#include "engine/scene/Scene.h"

mk::Scene* GameScene::createScene() {
    mk::Scene* scene = mk::Scene::create();
    if (GameScene* layer = create())
        scene->addChild(layer);
    return scene;
}

GameScene* GameScene::create() {
    return mk::createNode<GameScene>();
}

GameScene::GameScene() = default;

GameScene::~GameScene() {
    if (leverDownAction)
        leverDownAction->release();
    if (leverUpAction)
        leverUpAction->release();
}

bool GameScene::init() {
    return mk::Layer::init();
}

void GameScene::Event_Lever(mk::Ref*, mk::Button::TouchEventType) {}
void GameScene::LeverOn(float) {}
void GameScene::LeverOn2(float) {}
void GameScene::Lever_ON() {}
void GameScene::Lever_OFF() {}
void GameScene::Label_Autoturbo(float) {}
void GameScene::CreateFlag(int) {}
void GameScene::ChoiceFlag() {}
void GameScene::Freeze(float) {}
void GameScene::Create_FreezeView() {}
void GameScene::GameOver(float) {}
void GameScene::EndView(float) {}
void GameScene::Show_ReleaseView(int) {}
void GameScene::Root2_Show_ReleaseView() {}
void GameScene::Root2_Twitter() {
    reviewAllowed = false;
}
void GameScene::onEnter() {
    mk::Layer::onEnter();
}
void GameScene::onExit() {
    mk::Layer::onExit();
}
