#include "NoDataTipView.h"

#include "platform/LocalizedStrings.h"

NoDataTipView::NoDataTipView(QObject *parent)
    : VELView(parent), m_text(LocalizedStrings::text("lsNoData"))
{ }

void NoDataTipView::setIsErrorMode(bool errorMode)
{
    m_errorMode = errorMode;
    m_text = LocalizedStrings::text(errorMode ? "lsNoDataError" : "lsNoData");
    emit changed();
}

void NoDataTipView::setText(const QString &text)
{
    // A screen's wording for an empty list must not hide a failed load.
    if (m_errorMode)
        return;
    m_text = text;
    emit changed();
}

QString NoDataTipView::retryTitle() const
{
    return LocalizedStrings::text("lsTryAgain");
}

void NoDataTipView::retry()
{
    if (m_reload)
        m_reload();
}
