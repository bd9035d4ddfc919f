/*
 * Keeps the two advert weights up to date while its listener is registered: each change event is
 * merged into main, and both weights then go to the advert SDK.
 */
#include "data/ADModel.h"

#include "account/AdSdkManager.h"
#include "account/SdkManager.h"
#include "core/EventCenter.h"
#include "core/ReflectFields.h"

TORVESSA_FIELDS(Ad, csj, yhl)
TORVESSA_FIELDS(ADModel, TORVESSA_PRIVATE(main))

void ADModel::RegisterListeners() {
  BaseModel::RegisterListeners();
  // Weights from an earlier registration are dropped, returning both to 1.
  main = Ad{};
  EventCenter::AddListener(GameEvent::adChange, EventCenter::Method(this, &ADModel::OnAdChange));
}

void ADModel::RemoveListeners() {
  BaseModel::RemoveListeners();
  EventCenter::RemoveListener(GameEvent::adChange, EventCenter::Method(this, &ADModel::OnAdChange));
}

void ADModel::OnAdChange(const reflect::Json& data) {
  AutoOverried(&main, data);
  SdkManager::Instance()->adSdk().SetAdNum(main.csj, main.yhl);
}
