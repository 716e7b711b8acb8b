import { useEffect, useState } from 'react';
import { beginCapture, openShotsDir } from '../shared/commandBridge';
import { openEditorWindow } from '../shared/editorWindow';
import { failureText } from '../shared/errorText';
import { failureTexts } from '../shared/failureTexts';
import { getCurrentWindow } from '../shared/host';
import { AppTitleBar, type AppTitleBarProps } from './AppTitleBar';
import { BottomNav } from './BottomNav';
import { privacyUrl, siteUrl, termsUrl, type ActiveTab, type NavId } from './constants';
import { hideMainWindow, openExternalUrl } from './frameActions';
import { GalleryView } from './gallery/GalleryView';
import { RenameDialog } from './gallery/RenameDialog';
import { ShotContextMenu } from './gallery/ShotContextMenu';
import { useGallery } from './gallery/useGallery';
import { useGalleryAutoScroll } from './gallery/useGalleryAutoScroll';
import { useGalleryEvents } from './gallery/useGalleryEvents';
import { TaskbarGuide } from './guide/TaskbarGuide';
import { isTaskbarGuideDone } from './guide/taskbarGuideStorage';
import { useTaskbarGuide } from './guide/useTaskbarGuide';
import { useIdleAutoHide } from './idle/useIdleAutoHide';
import { readIncludeGallerySetting, storeIncludeGallerySetting } from './settings/includeGallerySetting';
import { SettingsPanel, type SettingsTab } from './settings/SettingsPanel';
import { useAboutInfo } from './settings/useAboutInfo';
import { hasTermsConsent, storeTermsConsent } from './termsConsent';
import { TermsConsentScreen } from './TermsConsentScreen';
import { UpdateDialog } from './update/UpdateDialog';
import { useStartupUpdateCheck } from './update/useStartupUpdateCheck';
import './update/update.css';
import { usePrintScreenListener } from './usePrintScreenListener';

export const noSelectionText = 'ギャラリーで画像を選択してから、「画像を編集」を押してください。';

/// The main window's page: terms consent, then the first-run guide, then the
/// main interface with its gallery and settings.
export function MainApp() {
  const [activeTab, setActiveTab] = useState<ActiveTab>('screenshots');
  const [termsAccepted, setTermsAccepted] = useState(hasTermsConsent);
  const [guideDone, setGuideDone] = useState(isTaskbarGuideDone);
  const [galleryError, setGalleryError] = useState<string | null>(null);
  const [includeGalleryInCapture, setIncludeGalleryInCapture] = useState(readIncludeGallerySetting);
  const [autoHideSuspended, setAutoHideSuspended] = useState(false);
  const [settingsTab, setSettingsTab] = useState<SettingsTab>('about');
  // Raised once the guide has put the window back; the gallery's scrolling follows it.
  const [layoutRevision, setLayoutRevision] = useState(0);
  const [shotsDirPath, setShotsDirPath] = useState<string | null>(null);

  const mainUiEnabled = termsAccepted;
  const taskbarGuideShowing = mainUiEnabled && !guideDone;
  const about = useAboutInfo();
  const update = useStartupUpdateCheck({ mainUiEnabled });
  // The open update dialog and an installation hold the idle auto-hide.
  const updateHoldsWindow = update.updateOffer !== null || update.installing;
  useEffect(() => setAutoHideSuspended(updateHoldsWindow), [updateHoldsWindow]);
  const gallery = useGallery({
    setActiveTab,
    setGalleryError,
    setAutoHideSuspended,
    autoHideHeldElsewhere: () => updateHoldsWindow,
  });
  const { selectedShot } = gallery;
  useGalleryEvents({ mainUiEnabled, gallery, setActiveTab, setGalleryError, onShotsDirPath: setShotsDirPath });
  useGalleryAutoScroll({
    mainUiEnabled,
    taskbarGuideShowing,
    activeTab,
    shots: gallery.shots,
    shotsLoading: gallery.shotsLoading,
    latestBadge: gallery.latestBadge,
    layoutRevision,
  });
  const { fading } = useIdleAutoHide({ mainUiEnabled, taskbarGuideShowing, autoHideSuspended });
  const guide = useTaskbarGuide(
    taskbarGuideShowing,
    () => setGuideDone(true),
    () => setLayoutRevision((n) => n + 1),
  );

  const startCapture = async () => {
    setGalleryError(null);
    setActiveTab('screenshots');
    try {
      await beginCapture(includeGalleryInCapture);
    } catch (error) {
      await getCurrentWindow()
        .show()
        .catch(() => {});
      setGalleryError(failureText(error, failureTexts.captureStart));
    }
  };

  usePrintScreenListener({ mainUiEnabled, taskbarGuideShowing, startCapture: () => void startCapture() });

  const openShotsFolder = async () => {
    try {
      await openShotsDir();
    } catch (error) {
      setGalleryError(failureText(error, failureTexts.folderOpen));
    }
  };

  const editSelectedShot = async () => {
    setActiveTab('screenshots');
    if (!selectedShot) {
      setGalleryError(noSelectionText);
      return;
    }
    try {
      await openEditorWindow(selectedShot);
    } catch (error) {
      setGalleryError(failureText(error, failureTexts.editorOpen));
    }
  };

  const onNavSelect = (id: NavId) => {
    if (id === 'screenshots') {
      if (activeTab === 'settings') setActiveTab('screenshots');
      else void startCapture();
    } else if (id === 'edit') {
      void editSelectedShot();
    } else {
      setActiveTab('settings');
    }
  };

  const titleBar: AppTitleBarProps = {
    onClose: hideMainWindow,
    onOpenFolder: () => void openShotsFolder(),
    onOpenWebsite: () => void openExternalUrl(siteUrl),
  };

  if (!termsAccepted) {
    return (
      <TermsConsentScreen
        titleBar={titleBar}
        onOpenTerms={() => void openExternalUrl(termsUrl)}
        onOpenPrivacy={() => void openExternalUrl(privacyUrl)}
        onAccept={() => {
          storeTermsConsent();
          setTermsAccepted(true);
        }}
      />
    );
  }

  if (taskbarGuideShowing) {
    return <TaskbarGuide titleBar={titleBar} guide={guide} />;
  }

  return (
    <div className={fading ? 'app-frame is-idle-fading' : 'app-frame'}>
      <AppTitleBar {...titleBar} />
      <main className="app-main">
        <GalleryView
          hidden={activeTab === 'settings'}
          galleryError={galleryError}
          gallery={gallery}
          onStartCapture={() => void startCapture()}
        />
        {activeTab === 'settings' && (
          <SettingsPanel
            versionText={about.versionText}
            codeSignature={about.codeSignature}
            certificateError={about.certificateError}
            onShowCertificate={() => void about.showCertificate()}
            includeGalleryInCapture={includeGalleryInCapture}
            onIncludeGalleryChange={(value) => {
              setIncludeGalleryInCapture(value);
              storeIncludeGallerySetting(value);
            }}
            onOpenShotsFolder={() => void openShotsFolder()}
            onOpenWebsite={() => void openExternalUrl(siteUrl)}
            updateNote={update.updateNote}
            settingsTab={settingsTab}
            onSettingsTabChange={setSettingsTab}
            shotsDirPath={shotsDirPath}
            clearing={gallery.clearing}
            onClearAllShots={() => void gallery.clearAllShots()}
          />
        )}
      </main>
      <UpdateDialog
        offer={update.updateOffer}
        installing={update.installing}
        onDismiss={update.dismissUpdate}
        onAccept={update.acceptUpdate}
      />
      <BottomNav activeTab={activeTab} onSelect={onNavSelect} onClose={hideMainWindow} />
      <ShotContextMenu gallery={gallery} />
      <RenameDialog gallery={gallery} />
    </div>
  );
}
