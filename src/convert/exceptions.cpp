/*
 * Maps an errno value and the kind of file operation to the French reason line that the file
 * exceptions carry. Only ENOENT reads differently by operation, and any unlisted code gets a
 * generic line with its number.
 */
#include "convert/exceptions.h"

namespace quorlin {

std::string FileErrorReason(int error, FileOperation operation) {
  const bool opening = operation == FileOperation::Open;
  switch (error) {
    case 0:
      return {};
    // Only Open blames the file itself; Create, Read and Write blame the folder, so
    // FileErrorReason(ENOENT, FileOperation::Write) gives "Le dossier n'existe pas."
    case ENOENT:
      return opening ? "Le fichier n'existe pas." : "Le dossier n'existe pas.";
    case EACCES:
    case EPERM:
      return "Permission refusée.";
    case EISDIR:
      return "C'est un dossier, pas un fichier.";
    case ENOTDIR:
      return "Un élément du chemin n'est pas un dossier.";
    case ENOSPC:
      return "Le disque est plein.";
    case EDQUOT:
      return "Le quota de disque est atteint.";
    case EFBIG:
      return "Le fichier dépasse la taille permise.";
    case EROFS:
      return "Le disque est en lecture seule.";
    case ENAMETOOLONG:
      return "Le nom est trop long.";
    case ELOOP:
      return "Le chemin tourne en rond (liens symboliques).";
    case EMFILE:
    case ENFILE:
      return "Trop de fichiers sont ouverts.";
    case ENOMEM:
      return "La mémoire manque.";
    case EBUSY:
    case ETXTBSY:
      return "Le fichier est occupé.";
    case EIO:
      return "Le disque a rencontré une erreur d'entrée-sortie.";
    case ENXIO:
    case ENODEV:
      return "Le périphérique est absent.";
    // Any other code gives "Erreur du système (code N).", with N as std::to_string prints it.
    default:
      return "Erreur du système (code " + std::to_string(error) + ").";
  }
}

}  // namespace quorlin
