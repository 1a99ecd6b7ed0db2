#pragma once

#include "VELView.h"

#include "theme/VELSkinKeys.h"

// A row of page dots. The current page is always one of the pages: any value given is clamped
// to 0 ... numberOfPages - 1 (0 without pages).
class VELPageControl : public VELView
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Page indicators are made by their screens")
    Q_PROPERTY(int numberOfPages READ numberOfPages NOTIFY changed)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)
    // The dots' colours by skin key.
    Q_PROPERTY(QString pageIndicatorColorKey READ pageIndicatorColorKey CONSTANT)
    Q_PROPERTY(QString currentPageIndicatorColorKey READ currentPageIndicatorColorKey CONSTANT)

public:
    using VELView::VELView;

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int count);
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    QString pageIndicatorColorKey() const { return kColorPageIndicatorKey; }
    QString currentPageIndicatorColorKey() const { return kColorCurrentPageIndicatorKey; }

signals:
    void changed();

private:
    int m_numberOfPages = 0;
    int m_currentPage = 0;
};
