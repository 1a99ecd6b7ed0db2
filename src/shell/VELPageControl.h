#pragma once

#include "VELView.h"

// A row of page dots. The current page is always one of the pages: any value given is clamped
// to 0 ... numberOfPages - 1 (0 without pages).
class VELPageControl : public VELView
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Page indicators are made by their screens")
    Q_PROPERTY(int numberOfPages READ numberOfPages NOTIFY changed)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)

public:
    using VELView::VELView;

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int count);
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);

signals:
    void changed();

private:
    int m_numberOfPages = 0;
    int m_currentPage = 0;
};
