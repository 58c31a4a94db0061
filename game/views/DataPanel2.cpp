#include "game/views/DataPanel2.h"

#include "engine/core/Director.h"
#include "game/savedata/Singleton.h"

using namespace mk;

DataPanel2* DataPanel2::create() {
    return createNode<DataPanel2>();
}

bool DataPanel2::init() {
    if (!Layer::init())
        return false;
    store_ = Singleton::getInstance();
    windowSize_ = Director::getInstance()->getWinSize();
    mode_ = store_->getInt(19, "ゲームモード");
    return true;
}
