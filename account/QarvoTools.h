#pragma once
// The tool service of the maker's Android layer (the Java object in the static field
// "qarvoTools" of com.qarvo.sdks.SdkManager): toast, chat group, region test, manifest values
// and the signature.
#include <string>

#include "platform/java/java.h"

class QarvoTools {
 public:
  QarvoTools();

  // Whether the phone is in mainland China; serverIpCN without asking Java once
  // useServerIpCN is set.
  bool IsCN();
  // Opens the chat app on the group with that join key; false when it could not.
  bool JoinQQGroup(const std::string& key);
  // A meta-data value of the app's manifest.
  std::string GetDataValueByKey(const std::string& key);
  void ShowMsg(const std::string& msg);
  std::string GetSha1();

  java::Object jo;
  bool useServerIpCN = false;
  bool serverIpCN = true;
};
