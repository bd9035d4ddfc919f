#pragma once

class ETManager {
 public:
  static void Init();
};
