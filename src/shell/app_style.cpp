#include "shell/app_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <memory>
#include <optional>

namespace cv {
namespace {

// One of the style's standard icons, asked of the style the first time the
// icon is drawn, measured or looked into, with what it was asked for.
class DeferredStandardIcon : public QIconEngine {
 public:
  DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget)
      : style_(style), which_(which), widget_(const_cast<QWidget*>(widget)) {
    if (option) option_ = std::make_shared<QStyleOption>(*option);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, 1.0, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  bool isNull() override { return icon().isNull(); }
  QString iconName() override { return icon().name(); }
  QString key() const override { return QStringLiteral("DeferredStandardIcon"); }
  QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

 private:
  const QIcon& icon() {
    if (!icon_) {
      QStyle* style = style_ ? style_.data() : QApplication::style();
      icon_ = style->standardIcon(which_, option_.get(), widget_.data());
    }
    return *icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  std::shared_ptr<const QStyleOption> option_;
  QPointer<QWidget> widget_;
  std::optional<QIcon> icon_;
};

class DeferredIconStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
      return QProxyStyle::standardIcon(which, option, widget);
    return QIcon(new DeferredStandardIcon(baseStyle(), which, option, widget));
  }
};

}  // namespace

void use_application_style() {
  // The style Qt chose (the desktop's, or the one the command line or the
  // environment names), made anew under the proxy.
  const QString name = QApplication::style()->name();
  if (name.isEmpty()) return;
  auto* style = new DeferredIconStyle(name);
  if (style->baseStyle()->name().compare(name, Qt::CaseInsensitive) != 0) {
    delete style;
    return;
  }
  QApplication::setStyle(style);
}

}  // namespace cv
