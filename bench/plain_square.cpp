// The plain approach to compare the saver with: a full-screen Qt widget that
// repaints one 64 x 64 square a frame through Qt's own backing store, as a
// simple Qt program would.  Paced by a precise timer, or as fast as Qt goes.
//   plain_square [FPS [SECONDS]]     FPS 0: unpaced; default 60 for 20 s
// At the end it prints "plain_square: frames=N seconds=S fps=F".
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class Square final : public QWidget {
 public:
  Square() {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
  }
  int frames = 0;
  void step() {
    const QRect old = at();
    ++frames;
    update(old.united(at()));
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter painter(this);
    painter.fillRect(e->rect(), Qt::black);
    painter.fillRect(at(), QColor::fromHsv((frames * 7) % 360, 255, 255));
  }

 private:
  // One step to the right a frame, along a band of the screen.
  QRect at() const {
    const int span = width() > 64 ? width() - 64 : 1;
    return QRect(frames % span, height() / 2 - 32, 64, 64);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int fps = argc > 1 ? std::atoi(argv[1]) : 60;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
  Square square;
  square.showFullScreen();
  QElapsedTimer clock;
  clock.start();
  QTimer frame;
  frame.setTimerType(Qt::PreciseTimer);
  frame.setInterval(fps > 0 ? 1000 / fps : 0);
  QObject::connect(&frame, &QTimer::timeout, [&] {
    square.step();
    if (clock.elapsed() >= seconds * 1000.0) QCoreApplication::quit();
  });
  frame.start();
  app.exec();
  const double took = static_cast<double>(clock.elapsed()) / 1000.0;
  std::printf("plain_square: frames=%d seconds=%.3f fps=%.1f\n", square.frames, took, square.frames / took);
  return 0;
}
