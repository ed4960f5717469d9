// Portuguese labels of record fields, and of the few value words that kit-log entries record
// (a flag, an outcome). The order is the order in which a logged record's rows are shown.
export const fieldLabels = {
  amount: 'Quantidade',
  barcode: 'Código de barras',
  description: 'Descrição',
  divergence: 'Divergência',
  doctor: 'Médico',
  endedAt: 'Finalizado em',
  endDate: 'Data de fim',
  false: 'Não',
  finalWeight: 'Peso final',
  finalWeightMeasures: 'Medidas de peso final',
  hasWeightDivergence: 'Possui divergência',
  humidity: 'Umidade',
  id: 'ID',
  initialWeight: 'Peso inicial',
  initialWeightMeasures: 'Medidas de peso inicial',
  isImplantable: 'É implantável',
  isPackage: 'É caixa',
  itemType: 'Tipo de item',
  kitItems: 'Itens do kit',
  location: 'Localidade',
  mainDoctor: 'Médico principal',
  medicalSpecialty: 'Especialidade médica',
  medicalTeam: 'Equipe médica',
  name: 'Nome',
  packageType: 'Tipo de embalagem',
  photo: 'Foto',
  shortName: 'Apelido',
  startDate: 'Data de início',
  status: 'Status',
  sterilizationType: 'Tipo de esterilização',
  success: 'Sucesso',
  supplier: 'Fornecedor',
  supplierDescription: 'Descrição do fornecedor',
  temperature: 'Temperatura',
  true: 'Sim',
  used: 'Utilizado',
  weight: 'Peso',
  weightDivergenceReason: 'Motivo da divergência',
  weightMeasures: 'Medidas de peso',
} as const;

export type FieldLabelKey = keyof typeof fieldLabels;

// Own keys only: a value such as "constructor" or "toString" is not a label.
export function isFieldLabelKey(key: string): key is FieldLabelKey {
  return Object.prototype.hasOwnProperty.call(fieldLabels, key);
}

export function labelFor(key: string): string | undefined {
  return isFieldLabelKey(key) ? fieldLabels[key] : undefined;
}
