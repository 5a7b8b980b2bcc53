// TVEdit32: the viewer and light editor of the suite's report files.
#include "app/TheApp.h"

int main(int argc, char** argv) {
  tv::CTheApp app(argc, argv);
  return app.Run();
}
