#pragma once

class KwintuSDK {
 public:
  static void Init();
  static void Logout();
};
