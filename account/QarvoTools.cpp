/*
 * Forwards calls to one Java object, fetched in the constructor and kept in jo for the life of
 * this one. IsCN alone can answer without it, from the preset value.
 */
#include "account/QarvoTools.h"

#include "account/SdkManager.h"

QarvoTools::QarvoTools() : jo(java::Class(SdkManager::JavaClass).GetStatic<java::Object>("qarvoTools")) {}

bool QarvoTools::IsCN() { return useServerIpCN ? serverIpCN : jo.Call<bool>("isCN"); }

bool QarvoTools::JoinQQGroup(const std::string& key) { return jo.Call<bool>("joinQQGroup", key); }

std::string QarvoTools::GetDataValueByKey(const std::string& key) {
  return jo.Call<std::string>("getMetaDataValue", key);
}

void QarvoTools::ShowMsg(const std::string& msg) { jo.Call("showToast", msg); }

std::string QarvoTools::GetSha1() { return jo.Call<std::string>("getSha1"); }
